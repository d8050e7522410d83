#pragma once
// A main window of its own over a device manager of its own, on a virtual bus of its own, with every
// interval shortened. Simulated microphones are plugged in-process.

#include "DeviceAccess.h"
#include "MainFrm.h"
#include "ModalDriver.h"
#include "Pictures.h"
#include "SimulatedMicrophone.h"
#include "TestFolder.h"
#include "Utils.h"
#include "VirtualBusPortSource.h"
#include "ui_MainFrm.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// The virtual bus posing as real hardware: the program sees its microphones as it sees those found
// through udev.
class TRealLookingPortSource final : public TPortSource {
public:
    explicit TRealLookingPortSource(std::shared_ptr<TPortSource> bus) : bus(std::move(bus)) {}
    bool open(QString& reason) override { return bus->open(reason); }
    std::vector<TSerialPortEntry> listPorts() override { return bus->listPorts(); }
    QString devicePath(int portNumber) const override { return bus->devicePath(portNumber); }
    int simulatedOpenError(int portNumber) const override { return bus->simulatedOpenError(portNumber); }
    QString describe() const override { return QStringLiteral("real-looking ") + bus->describe(); }

private:
    std::shared_ptr<TPortSource> bus;
};

class WindowsFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isValid());
        source = std::make_shared<TVirtualBusPortSource>(bus.path());
        std::shared_ptr<TPortSource> ports = source;
        if (portsLookReal)
            ports = std::make_shared<TRealLookingPortSource>(source);
        monitor = std::make_unique<TUSBSerialDeviceMonitor>(ports);
        monitor->setPassInterval(10);
        manager = std::make_unique<TDeviceManager>(*monitor, ports);
        manager->setResponseTimeout(responseTimeoutMs);
        manager->setPollInterval(60000);
        manager->setCommandTimeout(commandTimeoutMs);
        manager->comms()->setPollInterval(5);
        useDeviceManager(manager.get(), monitor.get());
        prepareUpdateCheck();
        window = std::make_unique<TMainForm>(TMainForm::TStartOptions{false, false});
        window->show();
    }

    void TearDown() override {
        EXPECT_TRUE(driver.unexpected.isEmpty())
            << "modal windows no step took: " << driver.unexpected.join(QStringLiteral(" | ")).toStdString();
        window.reset(); // its close stops the manager and forgets every listener
        mics.clear();
        useDeviceManager(nullptr, nullptr);
        manager.reset();
        monitor.reset();
    }

    // The window runs the update check when first shown: it needs the key set file, and asks the server
    // named in options.ini. By default nothing listens there, so the check ends at once.
    virtual void prepareUpdateCheck() {
        writeDataFile(QStringLiteral("keyset1.txt"), "keys");
        writeDataFile(QStringLiteral("options.ini"), "[General]\r\nharluneServerURL=http://127.0.0.1:1/\r\n");
    }

    static void writeDataFile(const QString& name, const QByteArray& content) {
        QFile file(getAppDataPath(QStringLiteral("Harlune\\Padmist")) + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Plugs a simulated microphone and records every command line it receives.
    SimulatedMicrophone& plug(const QString& productId = QStringLiteral("PID_5081"),
                              std::function<void(SimulatedMicrophone::Config&)> adjust = {}) {
        SimulatedMicrophone::Config config;
        config.busFolder = bus.path();
        config.productId = productId;
        config.name = QStringLiteral("Front Desk");
        config.serialNumber = QStringLiteral("HL5081234");
        config.firmwareVersion = QStringLiteral("1.20");
        config.battery = 80;
        config.channel1 = 0;
        config.channel2 = 1;
        config.talkRange = 3;
        config.peerPollMs = 5;
        if (adjust)
            adjust(config);
        auto mic = std::make_unique<SimulatedMicrophone>(config);
        SimulatedMicrophone& ref = *mic;
        QObject::connect(&ref, &SimulatedMicrophone::commandReceived, [this](const QByteArray& line) {
            received.append(QString::fromLatin1(line));
        });
        QString error;
        EXPECT_TRUE(ref.start(&error)) << error.toStdString();
        mics.push_back(std::move(mic));
        return ref;
    }

    // Plugs a microphone and waits until the main page shows it.
    SimulatedMicrophone& plugAndShow(const QString& productId = QStringLiteral("PID_5081")) {
        SimulatedMicrophone& mic = plug(productId);
        EXPECT_TRUE(waitFor([&] { return ui().setNameBttn->isEnabled() && ui().pages->currentWidget() == ui().MainSheet; }));
        received.clear();
        return mic;
    }

    static bool waitFor(const std::function<bool()>& condition, int ms = 10000) { return QTest::qWaitFor(condition, ms); }

    Ui::TMainForm& ui() { return window->ui(); }

    // The command lines of a command text ("a\rb\r" gives a, b).
    static QStringList lines(const QString& command) { return command.split(QLatin1Char('\r'), Qt::SkipEmptyParts); }

    // The microphone picture shown is the named picture, pixel for pixel.
    bool showsMicPicture(const QString& name) {
        const QImage shown = ui().micImage->pixmap().toImage();
        return !shown.isNull() && shown == Pictures::pixmap(name, window->devicePixelRatio()).toImage();
    }

    bool buttonsEnabled() {
        return ui().setNameBttn->isEnabled() && ui().channelsBttn->isEnabled() && ui().talkRangeBttn->isEnabled() &&
               ui().defaultsBttn->isEnabled();
    }
    bool buttonsDisabled() {
        return !ui().setNameBttn->isEnabled() && !ui().channelsBttn->isEnabled() && !ui().talkRangeBttn->isEnabled() &&
               !ui().defaultsBttn->isEnabled() && !ui().updateBttn->isEnabled() && !ui().updateNowBttn->isEnabled();
    }

    // Set by a test's constructor: the microphones are to count as real hardware.
    bool portsLookReal = false;
    int responseTimeoutMs = 10000;
    int commandTimeoutMs = 10000;
    ScopedDataHome home;
    QTemporaryDir bus;
    std::shared_ptr<TVirtualBusPortSource> source;
    std::unique_ptr<TUSBSerialDeviceMonitor> monitor;
    std::unique_ptr<TDeviceManager> manager;
    std::unique_ptr<TMainForm> window;
    std::vector<std::unique_ptr<SimulatedMicrophone>> mics;
    QStringList received;
    ModalDriver driver;
};
