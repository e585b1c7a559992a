/*
 * Builds the about box from the texts of GetAboutTexts and runs it modally until it is closed. The
 * constructor stacks the text lines beside the icon and puts one label per link into a sunken
 * frame. A click on a link goes through the virtual OpenLink, and the label is recoloured only if
 * that reports success.
 */
#include "ui/qt/tools/AboutDlg.h"

#include "ui/qt/dialogs/Icons.h"
#include "ui/tools/AboutText.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The target is both the address and the shown text, so it is escaped for HTML. The two-argument
// arg fills both places in one pass, so a "%20" in a target is not taken for the colour's marker.
QString LinkHtml(const QString& target, bool visited) {
    const QPalette palette = QApplication::palette();
    const QColor colour = palette.color(visited ? QPalette::LinkVisited : QPalette::Link);
    return QString("<a href=\"%1\" style=\"color:%2\">%1</a>")
        .arg(target.toHtmlEscaped(), colour.name());
}

// Our own drawing; the window's icon if that is missing.
QIcon ProgramIcon() {
    const QIcon own = OwnIcon("orvane");
    return own.pixmap(40, 40).isNull() ? QApplication::windowIcon() : own;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About Orvane");
    const AboutTexts texts = GetAboutTexts();
    versionLine = new QLabel(QString::fromStdString(texts.versionLine), this);
    legalNotice = new QLabel(QString::fromStdString(texts.legalNotice), this);
    licence = new QLabel(QString::fromStdString(texts.licence), this);
    licence->setVisible(!texts.licence.empty());
    icon = new QLabel(this);
    const QIcon programIcon = ProgramIcon();
    if (!programIcon.isNull())
        icon->setPixmap(programIcon.pixmap(40, 40));

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* linkLayout = new QVBoxLayout(frame);
    for (const std::string& target : texts.links) {
        QLabel* link = AddLink(QString::fromStdString(target));
        // AddLink makes the label a child of the dialog, but the layout that places it belongs to
        // the frame.
        link->setParent(frame);
        linkLayout->addWidget(link);
        links.push_back(link);
    }

    auto* layout = new QGridLayout(this);
    layout->addWidget(versionLine, 0, 0);
    layout->addWidget(legalNotice, 1, 0);
    layout->addWidget(licence, 2, 0);
    layout->addWidget(icon, 0, 1, 2, 1, Qt::AlignTop | Qt::AlignRight);
    layout->setRowMinimumHeight(3, fontMetrics().lineSpacing() * 2);
    layout->addWidget(new QLabel("For more information click:", this), 4, 0, 1, 2);
    layout->addWidget(frame, 5, 0, 1, 2);
    // The dialog keeps to its size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QLabel* CAboutDlg::AddLink(const QString& target) {
    auto* link = new QLabel(LinkHtml(target, false), this);
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setCursor(Qt::PointingHandCursor);
    connect(link, &QLabel::linkActivated, this, [this, link](const QString& href) {
        if (OpenLink(href))
            link->setText(LinkHtml(href, true));
    });
    return link;
}

bool CAboutDlg::OpenLink(const QString& target) {
    return QDesktopServices::openUrl(QUrl(target));
}

void CAboutDlg::keyPressEvent(QKeyEvent* event) {
    // With no button to act as default, QDialog would do nothing on Enter. Other keys, Esc among
    // them, go on to QDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void RunAbout(QWidget* parent) {
    CAboutDlg dialog(parent);
    dialog.exec();
}
