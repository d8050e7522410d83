#include "MainFrm.h"

#include "AboutFrm.h"
#include "ChangeNameFrm.h"
#include "ChannelsFrm.h"
#include "DeviceAccess.h"
#include "DeviceText.h"
#include "FirmwareUpdater.h"
#include "FontWarmUp.h"
#include "GDIpColour.h"
#include "Logger.h"
#include "ModalResult.h"
#include "OneInstance.h"
#include "Options.h"
#include "Pictures.h"
#include "PowerMonitor.h"
#include "ResourceStrings.h"
#include "TalkRangeFrm.h"
#include "Utils.h"
#include "UtilsGui.h"
#include "WindowActivation.h"
#include "WindowNotifications.h"
#include "ui_MainFrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <memory>
#include <utility>

namespace {
const QString dataSubPath = QStringLiteral("Harlune\\Padmist");

void setPixelSize(QWidget* widget, int pixels) {
    QFont font = widget->font();
    font.setPixelSize(pixels);
    widget->setFont(font);
}

// Modal dialogs of the settings buttons run through here: a dialog is created for one use and the
// buttons are set from the connection state afterwards, also when something goes wrong on the way.
template <typename TDialog, typename TFill, typename TSend>
void runSettingDialog(TMainForm* owner, TFill fill, TSend send, int failureTag) {
    // The button that opened the dialog is disabled while it is open, which moves the focus away from
    // it: it gets the focus back afterwards, as a keyboard user expects.
    const QPointer<QWidget> opener = QApplication::focusWidget();
    const auto restore = qScopeGuard([owner, opener] {
        owner->enableControls(deviceManager().isDeviceConnected());
        if (opener && opener->isEnabled() && opener->isVisible() && opener->window() == owner)
            opener->setFocus(Qt::OtherFocusReason);
    });
    auto dialog = std::make_unique<TDialog>(owner);
    fill(*dialog);
    owner->enableControls(false);
    if (dialog->exec() == mrOK && !send(*dialog))
        showError(ResourceStrings::failureMessageForTag(failureTag));
}
} // namespace

TMainForm::TMainForm(TStartOptions options)
    : TBaseForm(nullptr, TWaitForFontsLater{}), form(std::make_unique<Ui::TMainForm>()), startOptions(options) {
    setObjectName(QStringLiteral("HLPadmistMainWinClass"));
    if (startOptions.oneInstance) {
        // Before anything is created: a later start must leave no window, log line or open port. The
        // font configuration is still being read meanwhile (TFontWarmUp).
        oneInstance = new TOneInstance(this);
        if (oneInstance->claim(QApplication::arguments().mid(1)) == TOneInstance::TResult::HandedOver) {
            handedOver = true;
            return;
        }
        connect(oneInstance, &TOneInstance::instanceStarted, this, &TMainForm::OneInstanceInstanceStarted);
    }
    TFontWarmUp::wait();
    form->setupUi(this);
    holdBackPages();
    formCreated();
    createUpdater();
    setupLook();
    connect(form->HelpBttn, &QToolButton::clicked, this, &TMainForm::helpBttnClick);
    connect(form->setNameBttn, &QPushButton::clicked, this, &TMainForm::setNameBttnClick);
    connect(form->channelsBttn, &QPushButton::clicked, this, &TMainForm::channelsBttnClick);
    connect(form->talkRangeBttn, &QPushButton::clicked, this, &TMainForm::talkRangeBttnClick);
    connect(form->defaultsBttn, &QPushButton::clicked, this, &TMainForm::defaultsBttnClick);
    connect(form->updateNowBttn, &QPushButton::clicked, this, &TMainForm::updateNowBttnClick);
    connect(form->updateBttn, &QPushButton::clicked, this, &TMainForm::updateBttnClick);
    createNotifications();
    FormCreate();
}

TMainForm::~TMainForm() {
    if (created && !closed) {
        FormCloseQuery();
        FormClose();
    }
}

void TMainForm::setupLook() {
    setWindowTitle(ResourceStrings::mainCaption());
    setWindowIcon(Pictures::appIcon());
    // Fixed single border with a minimise box, no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    form->logoImage->setPixmap(Pictures::pixmap(QStringLiteral("LOGO"), devicePixelRatio()));
    form->titleImage->setPixmap(titleStrip(tr("Microphone Settings"), devicePixelRatio()));
    form->titleImage->setAccessibleName(tr("Microphone Settings"));
    form->HelpBttn->setIcon(Pictures::icon(QStringLiteral("HELPICON")));
    form->infoImage->setPixmap(Pictures::pixmap(QStringLiteral("STARTPAGE"), devicePixelRatio()));
    // The error and update pages get their pictures when first shown (showPagePicture).

    setPixelSize(form->infoLabel, designedPixelSize(15));
    setPixelSize(form->errorPageTopLabel, designedPixelSize(15));
    for (QLabel* title : {form->micSectionLabel, form->optionsSectionLabel, form->updateSectionLabel}) {
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
    }

    // Grey groups with rounded corners; the microphone's group is one flat colour.
    const TGDIpColour groupGrey(224, 224, 224);
    const TGDIpColour groupBorder(180, 180, 180);
    for (TGDIpGradientPanel* panel : {form->optionsPanel, form->updatePanel}) {
        panel->setSmoothing(true);
        panel->setTopColour(groupGrey);
        panel->setBottomColour(groupGrey);
        panel->setRadius(6);
        panel->setBorder(true);
        panel->setBorderColour(groupBorder);
        panel->setSingleColour(false);
    }
    form->micPanel->setSmoothing(true);
    form->micPanel->setTopColour(TGDIpColour(225, 225, 225));
    form->micPanel->setBottomColour(TGDIpColour(128, 128, 128));
    form->micPanel->setRadius(6);
    form->micPanel->setBorder(true);
    form->micPanel->setBorderColour(groupBorder);
    form->micPanel->setBackColour(QColor()); // the window background colour
    form->micPanel->setSingleColour(true);

    // A small gauge of 15 four-pixel segments: 71 x 18.
    TGDIpBatteryMeter* meter = form->batteryMeter;
    meter->setInnerColour(TColor{0xFFFFFF});
    meter->setBorderColour(TColor{0x666666});
    meter->setLowColour(TColor{0x0000FF});
    meter->setMediumColour(TColor{0x00FFFF});
    meter->setHighColour(TColor{0x229922});
    meter->setInnerDarken(35);
    meter->setMeterLighten(75);
    meter->setNumSegments(15);
    meter->setSegmentWidth(4);
    meter->setBorderSize(2);
    meter->setNubWidth(3);
    meter->setInnerGap(2);
    meter->setFixedHeight(18);
    meter->setPosition(75);
    meter->setIsCharging(false);
    meter->setToolTip(QString());
    form->updateInfoLabel->setText(ResourceStrings::checkingForUpdate());
    form->updateNowBttn->setEnabled(false);
}

void TMainForm::FormCreate() {
    state = TAppState::Idle;
    TLogger::open(dataSubPath);
    TLogger::info(QString(61, QLatin1Char('-')));
    TLogger::info(QStringLiteral("Started. v") + getAppVersion());
    TLogger::registerLogType(LogTypes::LogTypeHTTPSessions, QStringLiteral("Firmware Update HTTP Session"), false);
    showStartPage();
    TDeviceManager& manager = deviceManager();
    manager.addListener(this);
    manager.addConnectionListener(this);
    manager.addBrickedListener(this);
    manager.Start();
    ownedOptions = std::make_unique<TOptions>();
    setOptions(ownedOptions.get());
    created = true;
}

void TMainForm::FormShow() {
    // The first paint starts what the first screen does not need, the update check among it: the check
    // starts once the window is on screen, and its worker's HTTP and TLS set-up does not compete with
    // the first paint. A window that is never painted (started minimised) gets it a moment later.
    if (!afterFirstPaintDone)
        QTimer::singleShot(afterFirstPaintFallbackMs, this, &TMainForm::afterFirstPaint);
}

void TMainForm::paintEvent(QPaintEvent* event) {
    TBaseForm::paintEvent(event);
    if (!afterFirstPaintScheduled) {
        afterFirstPaintScheduled = true;
        QTimer::singleShot(0, this, &TMainForm::afterFirstPaint);
    }
}

void TMainForm::afterFirstPaint() {
    if (afterFirstPaintDone || closed)
        return;
    afterFirstPaintDone = true;
    restorePages();
    // Connecting to the system bus waits for the bus daemon's answers; following sleep and wake can
    // start a moment after the window is up.
    if (startOptions.powerEvents) {
        powerMonitor = new TPowerMonitor(this);
        connect(powerMonitor, &TPowerMonitor::powerBroadcast, this, &TMainForm::powerBroadcast);
    }
    // Once per run: a restore from the task bar shows the window again but starts no second check.
    QCoreApplication::postEvent(this, new QEvent(CheckForUpdatesEvent));
}

bool TMainForm::event(QEvent* event) {
    // The toolkit unblocks the window as the modal window over it hides, before the code that ran that
    // window goes on; that code may then set the buttons as it needs (disabled for a restore it sends).
    if (event->type() == QEvent::WindowUnblocked && buttonsWaitForModal &&
        QApplication::activeModalWidget() == nullptr) {
        buttonsWaitForModal = false;
        if (created && !closed)
            enableControls(deviceManager().isDeviceConnected());
    }
    return TBaseForm::event(event);
}

void TMainForm::customEvent(QEvent* event) {
    if (event->type() == CheckForUpdatesEvent) {
        WMCheckForUpdates();
        return;
    }
    TBaseForm::customEvent(event);
}

bool TMainForm::FormCloseQuery() {
    deviceManager().Stop();
    return true;
}

void TMainForm::FormClose() {
    TLogger::info(QStringLiteral("Closing"));
    setOptions(nullptr);
    ownedOptions.reset();
    closed = true;
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (!created || closed) {
        event->accept();
        return;
    }
    if (deviceMonitor().isInHandOver()) {
        // Closing waits for the monitor thread, which waits for the call this request came from.
        event->ignore();
        deviceMonitor().afterHandOver(this, [this] { close(); });
        return;
    }
    if (firmwareUpdater->requestEnd()) {
        // The microphone is on its way to, or in, its loader: the program ends when the update has.
        event->ignore();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    emit formClosed();
}

void TMainForm::OneInstanceInstanceStarted(const QStringList& params,
                                           const TOneInstance::TActivation& activation) {
    // The running window comes to the front with the activation that start was given; of its
    // parameters only "-updatenow" (a notification's "Update Now") counts.
    WindowActivation::activate(this, activation);
    windowNotifications->handleSwitches(params, activation);
}

// ----- Pages ---------------------------------------------------------------------------------------------

void TMainForm::holdBackPages() {
    // Only the start page takes part in the first layout. Laying out the other pages' labels (their
    // fonts and text shaping) was a good part of the window's start; they join the stack once the
    // window has been painted, or when one of them is shown first. They stay children of the stack.
    for (QWidget* page : {form->MainSheet, form->ErrorSheet, form->UpdateSheet}) {
        form->pages->removeWidget(page);
        heldBackPages.append(page);
    }
}

void TMainForm::restorePages() {
    if (heldBackPages.isEmpty())
        return;
    for (QWidget* page : std::exchange(heldBackPages, {}))
        form->pages->addWidget(page);
    // Room for the largest page, as with all pages in place from the start.
    setFixedSize(size().expandedTo(minimumSizeHint()));
}

void TMainForm::showPage(QWidget* page) {
    restorePages();
    form->pages->setCurrentWidget(page);
}

void TMainForm::showStartPage() {
    state = TAppState::Idle;
    form->pages->setCurrentWidget(form->StartSheet);
    form->queryProgress->hide();
    form->nameLabel->clear();
    form->versionLabel->clear();
    form->serialLabel->clear();
    QCoreApplication::processEvents();
    enableControls(false);
}

void TMainForm::showMainPage() {
    state = TAppState::Editing;
    showPage(form->MainSheet);
}

void TMainForm::showPagePicture(QLabel* label, const QString& picture) {
    // Decoded on first use: most runs never show these pages.
    if (label->pixmap().isNull())
        label->setPixmap(Pictures::pixmap(picture, devicePixelRatio()));
}

void TMainForm::showErrorPage() {
    showPagePicture(form->errorImage, QStringLiteral("ERRORPAGE"));
    const bool several = deviceManager().numConnectedMics() > 1;
    form->errorPageTopLabel->setText(several ? ResourceStrings::multipleMicsConnected()
                                             : ResourceStrings::commsErrorWithMic());
    // With several microphones the cure is to unplug them; a port that did not open says why.
    const QString cause = several ? QString() : openFailureLine(deviceManager().openFailure());
    form->errorCauseLabel->setText(cause);
    form->errorCauseLabel->setVisible(!cause.isEmpty());
    state = TAppState::Error;
    showPage(form->ErrorSheet);
}

QPixmap TMainForm::titleStrip(const QString& title, qreal ratio) {
    QPixmap strip = Pictures::pixmap(QStringLiteral("TITLESTRIP"), ratio);
    // The drawing leaves the subject to us, so that it reads in the user's language: from x 18 on the
    // baseline y 40, 22 pixels high, smaller where a translation would reach the bars. The brand blue
    // (#2F80D1) is 4.1:1 on the white window, too light for text of this size; a darker shade of it
    // reaches 4.8:1.
    constexpr qreal left = 18;
    constexpr qreal baseline = 40;
    constexpr qreal room = 300; // the level bars start at 327
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(22);
    while (font.pixelSize() > 12 && QFontMetricsF(font).horizontalAdvance(title) > room)
        font.setPixelSize(font.pixelSize() - 1);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(QColor(0x2A, 0x74, 0xBF));
    painter.drawText(QPointF(left, baseline), title);
    return strip;
}

QString TMainForm::openFailureLine(const TDeviceManager::TOpenFailure& failure) {
    switch (failure.cause) {
    case TDeviceManager::TOpenFailureCause::NoAccess:
        return ResourceStrings::portAccessRefused(failure.devicePath);
    case TDeviceManager::TOpenFailureCause::Busy:
        if (failure.updating)
            return ResourceStrings::portInUpdate(failure.devicePath, failure.holders);
        return failure.holders.isEmpty() ? ResourceStrings::portInUse(failure.devicePath)
                                         : ResourceStrings::portInUseBy(failure.devicePath, failure.holders);
    case TDeviceManager::TOpenFailureCause::None:
    case TDeviceManager::TOpenFailureCause::Other:
        break;
    }
    return {};
}

void TMainForm::showUpdatePage() {
    showPagePicture(form->updateImage, QStringLiteral("UPDATEPAGE"));
    state = TAppState::FirmwareUpdate;
    showPage(form->UpdateSheet);
}

void TMainForm::enableControls(bool enabled) {
    // Set here once no modal window is open, the buttons need no later catching up: an unblock that
    // comes after this (late on a busy machine) must not enable what a restore just disabled.
    if (QApplication::activeModalWidget() == nullptr)
        buttonsWaitForModal = false;
    form->setNameBttn->setEnabled(enabled);
    form->updateBttn->setEnabled(enabled);
    form->channelsBttn->setEnabled(enabled);
    form->talkRangeBttn->setEnabled(enabled);
    form->defaultsBttn->setEnabled(enabled);
    form->updateNowBttn->setEnabled(enabled && firmwareUpdater->firmwareUpdateAvailable());
}

// ----- Microphone display ---------------------------------------------------------------------------------

TMicType TMainForm::micTypeOfProduct(const QString& productId) {
    if (productId == QStringLiteral("PID_5081"))
        return TMicType::Teacher;
    if (productId == QStringLiteral("PID_5088"))
        return TMicType::Student;
    return TMicType::Indeterminate;
}

QString TMainForm::micImageName(TMicType type) {
    switch (type) {
    case TMicType::Teacher:
        return QStringLiteral("TEACHERMIC");
    case TMicType::Student:
        return QStringLiteral("STUDENTMIC");
    case TMicType::Indeterminate:
        break;
    }
    return QStringLiteral("INDETERMINATEMIC");
}

void TMainForm::showMicImage(TMicType type) {
    form->micImage->setPixmap(Pictures::pixmap(micImageName(type), devicePixelRatio()));
}

void TMainForm::deviceInfoChanged() {
    TDeviceManager& manager = deviceManager();
    // A microphone that stopped answering and answers again is shown again; the page for several
    // microphones stays while there are several.
    const bool recovered = state == TAppState::Error && manager.isDeviceConnected() && manager.numConnectedMics() <= 1;
    // Behind the update dialog the update page stays, whatever the microphone reports meanwhile (its
    // battery while the dialog waits for Start): leaving it, the window would take the microphone's going
    // into its loader for an unplugged one and ask for a microphone in the middle of the update.
    if (state == TAppState::Idle || recovered)
        showMainPage();
    if (manager.isDeviceConnected()) {
        form->nameLabel->setText(shownText(manager.name()));
        const TUSBSerialDeviceInfo* device = manager.currentDevice();
        showMicImage(micTypeOfProduct(device ? device->productId() : QString()));
        form->versionLabel->setText(manager.firmwareVersion());
        form->serialLabel->setText(dropFirstChar(manager.serialNumber()));
        const int battery = manager.battery();
        if (form->batteryMeter->Position() != battery) {
            form->batteryMeter->setPosition(battery);
            form->batteryMeter->setToolTip(QString::number(battery) + ResourceStrings::chargeSuffix());
        }
        form->batteryMeter->setIsCharging(true);
    } else {
        form->nameLabel->clear();
        form->versionLabel->clear();
        form->serialLabel->clear();
        form->batteryMeter->setPosition(0);
        form->batteryMeter->setIsCharging(false);
    }
    updateFirmwareLabel();
    if (QApplication::activeModalWidget() == nullptr)
        enableControls(manager.isDeviceConnected());
    else
        buttonsWaitForModal = true;
}

void TMainForm::deviceSummaryReceived() {
    // Not inside the manager's notification: finishing an earlier update may send commands.
    QTimer::singleShot(0, firmwareUpdater.get(), &TFirmwareUpdater::microphoneAnswered);
    if (QApplication::activeModalWidget() != nullptr) {
        buttonsWaitForModal = true;
        return;
    }
    enableControls(deviceManager().isDeviceConnected());
    if (form->channelsBttn->isEnabled() && form->pages->currentWidget() == form->MainSheet)
        form->channelsBttn->setFocus();
}

void TMainForm::deviceConnected(bool queryingDisabled) {
    if (state == TAppState::FirmwareUpdate || queryingDisabled)
        return;
    form->queryProgress->show();
    QCoreApplication::processEvents();
    if (deviceManager().numConnectedMics() > 1)
        showErrorPage();
}

void TMainForm::deviceConnectedWithError() { showErrorPage(); }

void TMainForm::deviceRemoved() {
    if (state == TAppState::FirmwareUpdate)
        return;
    // The several-microphones page stays until one is left; the device manager then serves that one
    // (connection, summary) and this window follows it from the start page.
    if (state == TAppState::Error && deviceManager().numConnectedMics() > 1)
        return;
    showStartPage();
}

void TMainForm::powerBroadcast(int eventCode) {
    switch (eventCode) {
    case TPowerMonitor::PBT_APMSUSPEND:
        TLogger::debug(LogTypes::GeneralLogging, QStringLiteral("Windows suspending"));
        deviceManager().Suspend();
        deviceMonitor().stopEnumeration();
        break;
    case TPowerMonitor::PBT_APMRESUMECRITICAL:
    case TPowerMonitor::PBT_APMRESUMEAUTOMATIC:
        TLogger::debug(LogTypes::GeneralLogging, QStringLiteral("Windows resuming"));
        deviceManager().Resume();
        deviceMonitor().startEnumeration();
        break;
    default:
        break;
    }
}

// ----- Settings -------------------------------------------------------------------------------------------

void TMainForm::setNameBttnClick() {
    runSettingDialog<TChangeNameForm>(
        this, [](TChangeNameForm& d) { d.setDeviceName(deviceManager().name()); },
        [this](TChangeNameForm& d) { return deviceManager().SetDeviceNameAsync(d.deviceName(), this); },
        TDeviceManager::tagSetName);
}

void TMainForm::talkRangeBttnClick() {
    runSettingDialog<TTalkRangeForm>(
        this, [](TTalkRangeForm& d) { d.setLevel(deviceManager().talkRange()); },
        [this](TTalkRangeForm& d) { return deviceManager().SetTalkRangeAsync(d.level(), this); },
        TDeviceManager::tagSetTalkRange);
}

void TMainForm::channelsBttnClick() {
    runSettingDialog<TChannelsForm>(
        this,
        [](TChannelsForm& d) {
            d.setChannel1(deviceManager().channel1());
            d.setChannel2(deviceManager().channel2());
        },
        [this](TChannelsForm& d) { return deviceManager().SetChannelsAsync(d.channel1(), d.channel2(), this); },
        TDeviceManager::tagSetChannels);
}

void TMainForm::defaultsBttnClick() {
    if (!askYesNo(ResourceStrings::restoreDefaultsQuestion()))
        return;
    enableControls(false);
    if (!deviceManager().RestoreDefaultsAsync(this)) {
        showError(ResourceStrings::failureMessageForTag(TDeviceManager::tagRestoreDefaults));
        enableControls(deviceManager().isDeviceConnected());
    }
}

void TMainForm::asyncOperationCompleted(int tag, bool success) {
    if (success) {
        enableControls(deviceManager().isDeviceConnected());
        return;
    }
    // An unplugged microphone ends its command inside the USB monitor's hand-over; the monitor must not
    // wait for the user to close the message.
    deviceMonitor().afterHandOver(this, [this, tag] {
        showError(ResourceStrings::failureMessageForTag(tag));
        enableControls(deviceManager().isDeviceConnected());
    });
}

void TMainForm::helpBttnClick() { TAboutForm::Show(); }
