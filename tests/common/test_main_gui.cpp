// GoogleTest entry point for tests that create widgets (run on the offscreen platform).
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A runtime folder of the program's own: the port and update locks live there, and test programs
    // running side by side use the same port numbers.
    QTemporaryDir runtime;
    if (runtime.isValid() &&
        QFile::setPermissions(runtime.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // GNOME's settings of whoever runs the tests stay out of them (high contrast, animations): GSettings
    // answers its defaults. A test that needs a setting gives it in a key file of its own.
    if (qEnvironmentVariableIsEmpty("GSETTINGS_BACKEND"))
        qputenv("GSETTINGS_BACKEND", "memory");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
