// The window's transport: playing what is selected, the playhead, listening state. What plays
// and when it may is decided in ui/Transport; here the player is driven and the views follow.
#include "ui/qt/MainFrame.h"

#include "midi/MidiInDevice.h"
#include "midi/MidiOutDevice.h"
#include "model/Selection.h"
#include "settings/AppSettings.h"
#include "ui/FrameRules.h"
#include "ui/qt/FrameMenus.h"
#include "ui/qt/ListModel.h"
#include "ui/qt/PaneViews.h"
#include "ui/qt/PartPane.h"
#include "ui/qt/TransportControl.h"
#include "ui/qt/dialogs/Icons.h"
#include "ui/qt/partview/PartViewEditor.h"

#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>

// The transport

void CMainFrame::CreateTransport() {
    transport = new CTransportControl(midiOut, this);
    connect(transport, &CTransportControl::PositionChanged, this, &CMainFrame::ShowPlayhead);
    connect(transport, &CTransportControl::Ended, this, [this] {
        if (playView)
            playView->SetPlayhead(std::nullopt);
        if (partPane)
            partPane->SongStrip()->SetPlayhead(std::nullopt);
        ScheduleIdleUpdate();
    });
    // The model keeps in touch with the window's own listening state, which ToggleListening
    // changes in place.
    listModel->SetListening(&listening);
    for (Command command : {Command::Loop, Command::MuteTrack, Command::SoloTrack})
        Action(command)->setCheckable(true);
    // Listening belongs to the tracks: their list's context menu offers it too.
    QMenu* tracksMenu = menus->ContextMenu(Pane::List, NodeKind::OnePart);
    tracksMenu->addSeparator();
    tracksMenu->addAction(Action(Command::MuteTrack));
    tracksMenu->addAction(Action(Command::SoloTrack));

    auto* bar = addToolBar(QStringLiteral("Transport"));
    bar->setObjectName(QStringLiteral("Orvane_Transport"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize);
    bar->setIconSize(QSize(icon, icon));
    bar->addAction(Action(Command::Play));
    bar->addAction(Action(Command::Loop));
    auto* label = new QLabel(QStringLiteral(" Te&mpo "), bar);
    tempoField = new QSpinBox(bar);
    tempoField->setObjectName(QStringLiteral("Orvane_Tempo"));
    tempoField->setRange(static_cast<int>(kMinPlayTempo), static_cast<int>(kMaxPlayTempo));
    tempoField->setValue(static_cast<int>(kDefaultPlayTempo));
    tempoField->setSuffix(QStringLiteral(" BPM"));
    // A typed tempo is reported once, when the entry is finished: typing 200 doesn't first play at
    // 20.
    tempoField->setKeyboardTracking(false);
    tempoField->setAccelerated(true);
    tempoField->setToolTip(QStringLiteral("Tempo a part plays at; a song plays at its own"));
    tempoField->setStatusTip(QStringLiteral("Beats per minute a part plays at (20 to 255)"));
    label->setBuddy(tempoField);
    bar->addWidget(label);
    bar->addWidget(tempoField);
    // Enter gives the keys back to the panes, so that Space plays again.
    connect(tempoField, &QSpinBox::editingFinished, this, [this] {
        // editingFinished also comes when the field loses the focus. Only Enter leaves the focus
        // here; without the test, a click elsewhere would have the focus pulled back to the active
        // pane.
        if (tempoField->hasFocus())
            FocusPane(activePane);
    });
    // The value is kept for the next start in any case. What is sounding changes tempo only if it
    // is a part, because a song plays at its own.
    connect(tempoField, &QSpinBox::valueChanged, this, [this](int value) {
        const std::optional<uint32_t> tempo = CheckTempo(value);
        if (!tempo)
            return;
        partTempo = *tempo;
        if (transport->IsPlaying() && played.kind == PlayChoice::Part)
            transport->SetTempo(partTempo);
    });
    SetPartView(partPane->Editor());
}

// Everything the former view sends to this window is disconnected first, so clicks there no longer
// start anything and setting the same view twice doesn't handle each click twice. With nullptr no
// view is followed.
void CMainFrame::SetPartView(CPartViewEditor* view) {
    if (playView)
        disconnect(playView, nullptr, this, nullptr);
    playView = view;
    if (view == nullptr)
        return;
    connect(view, &CPartViewEditor::RulerClicked, this, &CMainFrame::OnRulerClicked);
    connect(view, &CPartViewEditor::NotePressed, this, &CMainFrame::OnNotePressed);
}

// Collects what GetPlayRefusal judges. The busy state and the timed output are asked for only
// while the output is open, and count as false otherwise.
PlayGate CMainFrame::CurrentPlayGate() const {
    const bool open = midiOut.IsOpen();
    return {open, GetPortHint(false, settings.midiOutDevice, open), midiIn.IsReceiving(),
            open && !midiOut.IsIdle(), open && midiOut.GetTimedOutput() != nullptr};
}

// The one command both starts and stops: while something plays it stops, whatever is selected. A
// start always begins at tick 0.
void CMainFrame::TogglePlay() {
    if (transport->IsPlaying()) {
        transport->Stop();
        return;
    }
    const CSelection selection = Selection();
    const CMmt8Document& document = session.Document();
    const PlayChoice choice = ChoosePlay(document, selection, GetShownPart(document, selection));
    if (choice.kind == PlayChoice::None) {
        ShowMessage(QStringLiteral("Nothing to play: choose a part that has beats, or a song"));
        return;
    }
    StartPlaying(choice, 0);
}

// The first reason against playing wins: another window sounding, then the gate, then the
// transport's own answer. An empty string means no objection.
void CMainFrame::StartPlaying(const PlayChoice& choice, uint64_t tick) {
    std::string refusal = IsOutputTakenElsewhere()
                              ? std::string("Another window is playing; stop it there first.")
                              : GetPlayRefusal(CurrentPlayGate());
    if (refusal.empty())
        refusal = transport->Play(PerformChoice(session.Document(), choice, partTempo, listening),
                                  tick, loop);
    if (!refusal.empty()) {
        ShowMessage(QString::fromStdString(refusal));
        return;
    }
    // Set only once the transport has accepted, since the playheads and ReplayFromPosition rely on
    // it to name what sounds.
    played = choice;
    ScheduleIdleUpdate();
}

// Starts the same choice again from where it is now, so that changed settings are heard without
// going back to the beginning. When nothing plays there is nothing to do, as the next start reads
// the settings anyway.
void CMainFrame::ReplayFromPosition() {
    if (transport->IsPlaying())
        StartPlaying(played, transport->GetPosition());
}

void CMainFrame::ToggleLoop() {
    loop = !loop;
    // Triggering a checkable action flips its mark by itself; setting it from loop keeps both in
    // step however the command came.
    Action(Command::Loop)->setChecked(loop);
    ReplayFromPosition();
}

// Rows are tracks only while the list is active and shows a part, so elsewhere the command is
// ignored. All selected tracks are passed on together.
void CMainFrame::ToggleListening(Command command) {
    if (activePane != Pane::List || currentNode.kind != NodeKind::OnePart)
        return;
    const std::vector<uint32_t> rows = SelectedRows();
    if (command == Command::MuteTrack)
        listening.ToggleMute(rows);
    else
        listening.ToggleSolo(rows);
    // The listening state changed without the model being told, so the node is shown again to
    // bring the new marks into the list.
    listModel->ShowNode(currentNode);
    ReplayFromPosition();
}

// Brings the play, mute, solo and loop actions in line with the selection and the player. It only
// reads state and starts or stops nothing.
void CMainFrame::ShowTransportStates() {
    const CSelection selection = Selection();
    const CMmt8Document& document = session.Document();
    TransportInputs in;
    in.choice = ChoosePlay(document, selection, GetShownPart(document, selection));
    in.playing = transport->IsPlaying();
    in.pane = activePane;
    in.kind = selection.nodeKind;
    in.rows = selection.rows;
    in.listening = &listening;
    const TransportStates states = ComputeTransportStates(in);
    QAction* play = Action(Command::Play);
    play->setEnabled(states.play);
    const QString text =
        QString::fromLatin1(states.playText.data(), static_cast<qsizetype>(states.playText.size()));
    if (play->text() != text) {
        const bool stop = in.playing;
        play->setText(text);
        play->setIconText(stop ? QStringLiteral("Stop") : QStringLiteral("Play"));
        play->setIcon(stop ? ThemedIcon("media-playback-stop", "transport-stop")
                           : ThemedIcon("media-playback-start", "transport-play"));
    }
    // Where it can't play, the button's tooltip says why before it is pressed.
    const std::string refusal = in.playing ? std::string() : GetPlayRefusal(CurrentPlayGate());
    const QString tooltip = !refusal.empty() ? QString::fromStdString(refusal)
                            : in.playing     ? QStringLiteral("Stop")
                                             : QStringLiteral("Play");
    if (play->toolTip() != tooltip)
        play->setToolTip(tooltip);
    const std::pair<Command, std::pair<bool, bool>> listeningStates[] = {
        {Command::MuteTrack, {states.mute, states.muteChecked}},
        {Command::SoloTrack, {states.solo, states.soloChecked}}};
    // In each pair the first value enables the action and the second sets its check mark.
    for (const auto& [command, state] : listeningStates) {
        Action(command)->setEnabled(state.first);
        Action(command)->setChecked(state.second);
    }
    Action(Command::Loop)->setChecked(loop);
}

// Serves the song strip and the part view separately, as each has its own time and may be absent.
// A position that arrives when nothing plays clears both playheads.
void CMainFrame::ShowPlayhead(uint64_t position) {
    const CMmt8Document& document = session.Document();
    // The song strip's playhead, in the song's time.
    if (CSongStripView* strip = partPane ? partPane->SongStrip() : nullptr) {
        strip->SetPlayhead(transport->IsPlaying() ? GetSongPlayhead(document, played, position,
                                                                    strip->Song(), strip->Step())
                                                  : std::nullopt);
    }
    if (!playView)
        return;
    if (!transport->IsPlaying()) {
        playView->SetPlayhead(std::nullopt);
        return;
    }
    // The part on show is passed along with what plays, because the two can differ once the
    // selection has moved on during playback.
    playView->SetPlayhead(
        GetPartPlayhead(document, played, position, GetShownPart(document, Selection())));
}

// The clicked tick is counted in the part on show, while a song may be what plays. GetRulerStart
// settles both what to start and at which tick, and a choice of None leaves the player alone.
void CMainFrame::OnRulerClicked(uint32_t tick) {
    const CSelection selection = Selection();
    const CMmt8Document& document = session.Document();
    const uint32_t shown = GetShownPart(document, selection);
    const RulerStart start =
        GetRulerStart(document, ChoosePlay(document, selection, shown), shown, tick);
    if (start.choice.kind != PlayChoice::None)
        StartPlaying(start.choice, start.tick);
}

void CMainFrame::OnNotePressed(uint32_t track, uint32_t index) {
    // A note is heard only where the output plays, and never over what plays.
    if (!playView || transport->IsPlaying() || IsOutputTakenElsewhere() ||
        !GetPlayRefusal(CurrentPlayGate()).empty())
        return;
    CPerformance note = PerformNote(playView->Part(), track, index);
    // Played from its start and without looping, whatever the loop setting is. A note that yields
    // no length is not sent.
    if (note.length != 0)
        transport->Play(std::move(note), 0, false, true);
}
