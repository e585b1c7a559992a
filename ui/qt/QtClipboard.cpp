/*
 * Puts the program's blocks and their text on the system clipboard and reads them back, and packs
 * the same MIME data for drags. MimeType is the one place that turns a format name into a MIME
 * type, so writing and reading agree as long as both go through it.
 */
#include "ui/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QString CQtClipboard::MimeType(const std::string& format) {
    QString name = QString::fromStdString(format).toLower();
    // Tested after lowering the case, so the prefix is dropped however it is written: ORVANE_Songs
    // gives application/x-orvane-songs. A name without the prefix is used whole.
    if (name.startsWith(QLatin1String("orvane_")))
        name = name.mid(7);
    return QStringLiteral("application/x-orvane-") + name;
}

// The caller owns the object until it hands it on, as SetData does to the clipboard.
QMimeData* CQtClipboard::MakeMimeData(const ClipboardData& data, const std::string& text) {
    auto* mime = new QMimeData;
    mime->setData(MimeType(data.format),
                  QByteArray(reinterpret_cast<const char*>(data.bytes.data()),
                             static_cast<qsizetype>(data.bytes.size())));
    // Read as Latin-1, one character per byte. With an empty text no text entry is made, so
    // HasText finds none.
    if (!text.empty())
        mime->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    return mime;
}

namespace {

constexpr NodeKind kListKinds[] = {NodeKind::Parts, NodeKind::OnePart, NodeKind::Songs,
                                   NodeKind::OneSong};

} // namespace

bool CQtClipboard::HoldsBlocks(const QMimeData& mime) {
    for (NodeKind kind : kListKinds) {
        if (mime.hasFormat(MimeType(GetClipboardFormat(kind))))
            return true;
    }
    return false;
}

CDragClipboard CQtClipboard::ReadBlocks(const QMimeData& mime) {
    CDragClipboard blocks;
    for (NodeKind kind : kListKinds) {
        const std::string format = GetClipboardFormat(kind);
        if (mime.hasFormat(MimeType(format))) {
            const QByteArray bytes = mime.data(MimeType(format));
            blocks.AddBlock(format, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        }
    }
    return blocks;
}

void CQtClipboard::SetData(const ClipboardData& data, const std::string& text) {
    QGuiApplication::clipboard()->setMimeData(MakeMimeData(data, text));
}

std::optional<std::vector<uint8_t>> CQtClipboard::GetData(const std::string& format) {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const QString type = MimeType(format);
    // Nothing means the format is not there; a format held with no bytes gives an empty vector.
    if (mime == nullptr || !mime->hasFormat(type))
        return std::nullopt;
    const QByteArray bytes = mime->data(type);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool CQtClipboard::HasFormat(const std::string& format) {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime != nullptr && mime->hasFormat(MimeType(format));
}

bool CQtClipboard::HasText() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime != nullptr && mime->hasText();
}
