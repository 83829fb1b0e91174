#include "ui/ShownText.h"

#include <QByteArray>
#include <QFile>

#include "platform/Cp1252.h"

namespace pelmar::ui {

QString shownText(std::string_view bytes, TextSource source) {
    if (source == TextSource::FileSystem) {
        return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    return QString::fromStdString(cp1252ToUtf8(bytes));
}

}  // namespace pelmar::ui
