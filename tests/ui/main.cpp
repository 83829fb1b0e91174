#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "ui/DesignBuilder.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's messages go to the standard error, where death tests read them; on Windows they
    // would go to the debugger when no console is attached.
    qputenv("QT_FORCE_STDERR_LOGGING", "1");
    QApplication app(argc, argv);
    // Settings a test may write go to a folder of its own, never to the user's.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir settings;
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
            QSettings::setPath(format, scope, settings.path());
        }
    }
#ifdef _WIN32
    // Under Wine, which has no Windows fonts, the off-screen platform reads the free fonts of
    // QT_QPA_FONTDIR; they stand in for the design's fonts as fontconfig maps them on Linux.
    const char* const standIns[][2] = {
        {"Arial", "Liberation Sans"}, {"Verdana", "DejaVu Sans"}, {"MS Sans Serif", "DejaVu Sans"}};
    for (const auto& [family, standIn] : standIns) {
        if (!QFontDatabase::hasFamily(family)) QFont::insertSubstitution(family, standIn);
    }
#endif
    pelmar::ui::useDesignStyle();
    return RUN_ALL_TESTS();
}
