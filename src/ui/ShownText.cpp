#include "ui/ShownText.h"

#include <QDir>

#include "platform/Cp1252.h"

namespace pelmar::ui {

QString shownText(std::string_view bytes, TextSource source) {
    // Names are held as UTF-8 on Windows and as the file system's bytes elsewhere, which
    // Qt reads as UTF-8 too.
    if (source == TextSource::FileSystem) {
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    return QString::fromStdString(cp1252ToUtf8(bytes));
}

QString shownPath(const std::filesystem::path& path) {
#ifdef _WIN32
    return QDir::toNativeSeparators(QString::fromStdWString(path.native()));
#else
    return QDir::toNativeSeparators(shownText(path.native(), TextSource::FileSystem));
#endif
}

QString shownLine(std::string_view bytes, TextSource source) {
    // Decode no more than can be shown: a character takes at most four bytes.
    constexpr std::size_t enough = 4 * kShownLength + 4;
    const QString text = shownText(bytes.substr(0, enough), source);
    if (text.size() <= kShownLength) return text;
    qsizetype cut = kShownLength;
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut) + QChar(0x2026);
}

}  // namespace pelmar::ui
