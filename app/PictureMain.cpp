// orvane-cli-picture: the picture command of orvane-cli, a program of its own so that no other
// command loads Qt. It draws a part as the part view does, or a song as its strip, into a PNG or
// SVG file, on Qt's offscreen platform: no display is needed.

#include "cli/Commands.h"
#include "cli/PictureCommand.h"

#include "model/Mmt8Document.h"
#include "ui/qt/partview/PartPainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <cstdio>
#ifdef ORVANE_SVG
#include <QSvgGenerator>
#endif

#include <functional>
#include <new>
#include <optional>

namespace {

// Declared ahead because kPicture stores this function's address, while the function itself reads
// kPicture for its usage errors.
int Picture(std::span<const std::string> args);

const CliCommand kPicture = {"picture", kPictureUsage, kPictureSummary, Picture};

// The text must be longer than the ending, so a bare ".png" does not match. Case counts: "a.PNG"
// does not match ".png".
bool EndsWith(const std::string& text, const char* end) {
    const std::string tail(end);
    return text.size() > tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// "1,3-5" as track bits.
bool ParseTracks(const std::string& text, uint8_t& mask) {
    // Items are OR-ed into an empty mask, so "1-3,2" gives the same bits as "1-3". After a false
    // return the mask may hold the items read so far.
    mask = 0;
    size_t start = 0;
    // With <=, an empty text or one ending in a comma still yields an empty last item, which goes
    // to ParseNumber instead of being passed over.
    while (start <= text.size()) {
        // Without a further comma find gives npos; the min makes that the text's end, and start
        // then moves past it, which ends the loop.
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        const size_t dash = item.find('-');
        unsigned long first = 0;
        unsigned long last = 0;
        if (dash == std::string::npos) {
            if (!ParseNumber(item, 1, 8, first))
                return false;
            last = first;
        } else if (!ParseNumber(item.substr(0, dash), 1, 8, first) ||
                   !ParseNumber(item.substr(dash + 1), 1, 8, last) || last < first) {
            return false;
        }
        // Track t sets bit t - 1: "1,3-5" gives 0x01 and then 0x1C, together 0x1D.
        for (unsigned long t = first; t <= last; ++t)
            mask = static_cast<uint8_t>(mask | 1u << (t - 1));
        start = comma + 1;
    }
    return true;
}

// The values as typed, not yet checked as numbers. An optional without a value means the option
// was not given, and an empty dump means no file was named.
struct Options {
    std::string dump;
    std::optional<std::string> part, song, output, width, tracks, scale;
};

// Returns the text of the first problem, or nothing when the options fit together. The number
// ranges are left to Picture.
std::optional<std::string> ParseOptions(std::span<const std::string> args, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        // Points at the field the option fills; null means the argument is none of the named
        // options and can only be the dump.
        std::optional<std::string>* slot = args[i] == "--part"     ? &o.part
                                           : args[i] == "--song"   ? &o.song
                                           : args[i] == "-o"       ? &o.output
                                           : args[i] == "--width"  ? &o.width
                                           : args[i] == "--tracks" ? &o.tracks
                                           : args[i] == "--scale"  ? &o.scale
                                                                   : nullptr;
        if (slot == nullptr) {
            if (!o.dump.empty() || args[i].starts_with("-"))
                return "unexpected argument \"" + args[i] + "\"";
            o.dump = args[i];
        } else if (*slot || i + 1 >= args.size()) {
            // Reached when the option was given before or nothing follows it. Otherwise the next
            // argument is taken as the value, even if it begins with "-".
            return args[i] + " needs one value";
        } else {
            *slot = args[++i];
        }
    }
    if (o.dump.empty() || !o.output)
        return "give a dump and -o FILE";
    // Equal means both or neither. Picture relies on exactly one being set, as it reads the song
    // whenever there is no part.
    if (o.part.has_value() == o.song.has_value())
        return "give --part N or --song N";
    if (o.tracks && !o.part)
        return "--tracks goes with --part";
    return std::nullopt;
}

// Paints into the file by its ending; the file is replaced only when all of it is written.
bool Render(const std::string& path, double width, double height, double scale,
            const std::function<void(QPainter&)>& paint, std::string& message) {
    // The data goes to a temporary file until commit; a return before that drops it and leaves an
    // existing file as it was.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        message = "Cannot write " + path + ": " + file.errorString().toStdString();
        return false;
    }
    if (EndsWith(path, ".svg")) {
#ifdef ORVANE_SVG
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        // The scale plays no part in an SVG: its size and view box use the unscaled width and
        // height.
        svg.setSize(QSize(static_cast<int>(width), static_cast<int>(height)));
        svg.setViewBox(QRectF(0, 0, width, height));
        svg.setTitle("Orvane");
        QPainter painter(&svg);
        paint(painter);
        // The generator writes its document when painting ends, so this must come before the
        // commit.
        painter.end();
#else
        message = "This orvane-cli was built without SVG; write a .png instead";
        return false;
#endif
    } else {
        // The image has scaled pixels while the painter keeps unscaled coordinates: width 1280 at
        // scale 2 gives 2560 pixels, and paint still draws to 1280.
        QImage image(static_cast<int>(width * scale), static_cast<int>(height * scale),
                     QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so whatever paint leaves uncovered needs this fill.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(scale, scale);
        paint(painter);
        painter.end();
        if (!image.save(&file, "PNG")) {
            message = "Cannot write " + path + ": the picture could not be encoded";
            return false;
        }
    }
    // Commit also fails if an earlier write to the file failed, which is how the SVG branch learns
    // of it.
    if (!file.commit()) {
        message = "Cannot write " + path + ": " + file.errorString().toStdString();
        return false;
    }
    return true;
}

// Checks all arguments before it loads the dump, and the dump before it starts Qt, so a mistake is
// reported early. Returns the exit code.
int Picture(std::span<const std::string> args) {
    const CliCommand& command = kPicture;
    Options o;
    if (const auto problem = ParseOptions(args, o))
        return UsageError(command, *problem);
    unsigned long number = 0;
    unsigned long width = 1280;
    unsigned long scale = 1;
    uint8_t tracks = 0xFF;
    // The number is used directly as an index into the parts or songs, so this range check must
    // come first.
    if (!ParseNumber(o.part ? *o.part : *o.song, 0, 99, number))
        return UsageError(command, "a part or song is 0..99");
    if (o.width && !ParseNumber(*o.width, 200, 8000, width))
        return UsageError(command, "the width is 200..8000 pixels");
    if (o.scale && !ParseNumber(*o.scale, 1, 2, scale))
        return UsageError(command, "the scale is 1 or 2");
    if (o.tracks && !ParseTracks(*o.tracks, tracks))
        return UsageError(command, "tracks are a list of 1..8 like 1,3-5");
    // Render writes a PNG for every name that does not end in ".svg", so other endings have to be
    // refused here.
    if (!EndsWith(*o.output, ".png") && !EndsWith(*o.output, ".svg"))
        return UsageError(command, "the file ends in .png or .svg");

    CMmt8Document document;
    std::string message;
    if (!LoadDumpFile(document, o.dump, message))
        return Fail(message);
    // Only an empty song is refused; an empty part is still drawn.
    if (o.song && document.songs[number].IsEmpty())
        return Fail("Song " + std::to_string(number) + " is empty: nothing to draw");

    // Qt's own warnings (a missing runtime folder) mean nothing to the user of a picture.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            PrintMessage(text.toStdString());
    });
    // Qt reads this when the application object is made, so it must be set before. A platform the
    // user has chosen is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt gets a list with just a name, so it does not take the command's options for its own. It
    // keeps references to argc and argv, which must outlive the application object.
    int argc = 1;
    char name[] = "orvane-cli";
    char* argv[] = {name, nullptr};
    const QGuiApplication application(argc, argv);

    bool written = false;
    if (o.part) {
        const CMmt8Part& part = document.parts[number];
        // The height follows from the part and the width, so the file's size is read back from the
        // geometry.
        const CPartViewGeometry geometry = GetPictureGeometry(part, static_cast<double>(width));
        const CPartViewIndex index(part);
        CPartPaintState state{part, index, geometry, nullptr, {}, {}, nullptr, nullptr};
        state.masks.shown = tracks;
        written = Render(
            *o.output, geometry.Width(), geometry.Height(), static_cast<double>(scale),
            [&](QPainter& painter) { PaintPartView(painter, state); }, message);
    } else {
        const CMmt8Song& song = document.songs[number];
        const double w = static_cast<double>(width);
        written = Render(
            *o.output, w, kSongStripHeight, static_cast<double>(scale),
            [&](QPainter& painter) {
                PaintSongStrip(painter, document, song, QRectF(0, 0, w, kSongStripHeight), 4);
            },
            message);
    }
    return written ? kExitOk : Fail(message);
}

} // namespace

// Called by orvane-cli with the picture command's arguments.
int main(int argc, char** argv) {
    try {
        // The temporary vector lives until Picture returns, so the span over it stays valid
        // throughout.
        return Picture(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        // A fixed text through fputs, as building a string here could run out of memory again.
        std::fputs("Not enough memory\n", stderr);
        return kExitFailure;
    }
}
