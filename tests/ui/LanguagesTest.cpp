// The translations: complete, true to the source's placeholders and accelerators, loaded for the
// system's language, and every window in every language with no text cut off at its fixed size, at the
// default font and at the larger ones desktops set.
#include "BaseForm.h"
#include "DesktopSchemes.h"
#include "DiagnosticOptionsFrm.h"
#include "EveryWindow.h"
#include "Logger.h"
#include "MainFrm.h"
#include "Pictures.h"
#include "QtPrinters.h"
#include "Translations.h"
#include "UpdateReadiness.h"
#include "UtilsGui.h"
#include "ui_DiagnosticOptionsFrm.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSizeGrip>
#include <QStyle>
#include <QXmlStreamReader>

namespace {

struct TsMessage {
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "obsolete", "vanished" or empty when done
    bool numerus = false;
};

std::vector<TsMessage> readTs(const QString& path, QString& error) {
    std::vector<TsMessage> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    TsMessage current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            current = TsMessage{context,
                                {},
                                {},
                                {},
                                xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes")};
        } else if (xml.name() == QLatin1String("source")) {
            current.source =
                xml.readElementText(QXmlStreamReader::IncludeChildElements); // <byte> line breaks
        } else if (xml.name() == QLatin1String("translation")) {
            current.type = xml.attributes().value(QLatin1String("type")).toString();
            current.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            messages.push_back(current);
        }
    }
    if (xml.hasError())
        error = xml.errorString();
    return messages;
}

QStringList placeholders(const QString& text) {
    static const QRegularExpression marker(QStringLiteral("%(\\d+|n)"));
    QStringList found;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found << it.next().captured(0);
    found.sort();
    return found;
}

int accelerators(const QString& text) {
    QString plain = text;
    plain.remove(QStringLiteral("&&"));
    // Rich text's entities are not accelerators.
    static const QRegularExpression entity(QStringLiteral("&[a-zA-Z#0-9]+;"));
    plain.remove(entity);
    return int(plain.count(u'&'));
}

QString tsPath(const QString& language) {
    return QStringLiteral(PADMIST_SOURCE_DIR "/src/ui/translations/padmist_") + language +
           QStringLiteral(".ts");
}

// True where a widget `w` lies in ends before `part` of it (all of it by default) does: whatever its
// own size, it is cut there.
bool clippedByParents(QWidget* w, QWidget* window, QRect part = {}) {
    if (part.isNull())
        part = w->rect();
    for (QWidget* inner = w; inner != window; inner = inner->parentWidget())
        if (!inner->parentWidget()->rect().contains(
                part.translated(w->mapTo(inner->parentWidget(), QPoint(0, 0)))))
            return true;
    return false;
}

// Where a label draws the visible part of its picture, in its own coordinates (transparent margins left
// out: a picture may end in one that its label does not show).
QRect drawnPicture(const QLabel* label) {
    const QPixmap picture = label->pixmap();
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    QRect opaque;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                opaque |= QRect(x, y, 1, 1);
    const qreal ratio = picture.devicePixelRatio();
    const QRect placed = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                             picture.deviceIndependentSize().toSize(), label->contentsRect());
    return QRect(placed.topLeft() + (QPointF(opaque.topLeft()) / ratio).toPoint(),
                 (QSizeF(opaque.size()) / ratio).toSize());
}

// Labels and buttons on show whose text (or picture) needs more room than they have.
QStringList cutTexts(QWidget* window) {
    QStringList cut;
    for (QWidget* w : EveryWindowFixture::visibleWidgets(window)) {
        QString text;
        bool tooSmall = false;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
            // A layout squeezed below its least size cuts pictures too.
            const QPixmap picture = label->pixmap();
            if (text.isEmpty() && !picture.isNull() && !label->hasScaledContents() &&
                (!label->contentsRect().contains(drawnPicture(label)) ||
                 clippedByParents(label, window, drawnPicture(label))))
                cut << w->objectName() + QStringLiteral(" (picture ") +
                           QString::number(picture.deviceIndependentSize().width()) + QLatin1Char('x') +
                           QString::number(picture.deviceIndependentSize().height()) +
                           QStringLiteral(" in ") + QString::number(w->width()) + QLatin1Char('x') +
                           QString::number(w->height()) + QLatin1Char(')');
            if (text.isEmpty())
                continue;
            tooSmall = label->wordWrap() ? label->heightForWidth(label->width()) > label->height()
                                         : label->sizeHint().width() > label->width() ||
                                               label->minimumSizeHint().height() > label->height();
        } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            // A push button's size hint never goes below the style's least width; what counts is the text.
            text = push->text();
            if (text.isEmpty())
                continue;
            tooSmall = TBaseForm::neededButtonWidth(push) > push->width();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text();
            if (text.isEmpty())
                continue;
            tooSmall = button->sizeHint().width() > button->width();
        }
        if (!text.isEmpty() && !tooSmall)
            tooSmall = clippedByParents(w, window);
        if (tooSmall)
            cut << w->objectName() + QStringLiteral(" \"") + text.left(40) + QStringLiteral("\" (") +
                       QString::number(w->width()) + QLatin1Char('x') + QString::number(w->height()) +
                       QLatin1Char(')');
    }
    return cut;
}

// Buttons on show that overlap one another or another control, or leave their parent: a widened button
// must make room, not cover its neighbour (a progress bar beside the update dialog's buttons).
QStringList overlappingButtons(QWidget* window) {
    QStringList found;
    QList<QPushButton*> buttons;
    // What a button must not cover: controls, texts and pictures; not the panels behind it or a resizable
    // window's grip in its corner.
    QList<QWidget*> controls;
    for (QWidget* w : EveryWindowFixture::visibleWidgets(window)) {
        if (auto* b = qobject_cast<QPushButton*>(w))
            buttons.append(b);
        else if (!qobject_cast<QSizeGrip*>(w) && w->metaObject() != &QFrame::staticMetaObject &&
                 w->metaObject() != &QWidget::staticMetaObject)
            controls.append(w);
    }
    for (QPushButton* b : buttons) {
        if (b->parentWidget() && !b->parentWidget()->rect().contains(b->geometry()))
            found << b->objectName() + QStringLiteral(" leaves its parent");
        for (QPushButton* other : buttons)
            if (other != b && other->parentWidget() == b->parentWidget() &&
                b->geometry().intersects(other->geometry()) && b->objectName() < other->objectName())
                found << b->objectName() + QStringLiteral(" covers ") + other->objectName();
        for (QWidget* other : controls)
            if (other->parentWidget() == b->parentWidget() && b->geometry().intersects(other->geometry()))
                found << b->objectName() + QStringLiteral(" covers ") + other->objectName() +
                             QStringLiteral(" (") + QLatin1String(other->metaObject()->className()) +
                             QLatin1Char(')');
    }
    return found;
}

} // namespace

TEST(TranslationFiles, CompleteAndTrueToTheSource) {
    for (const QString& language : Translations::languages()) {
        SCOPED_TRACE(language.toStdString());
        QString error;
        const std::vector<TsMessage> messages = readTs(tsPath(language), error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_GT(messages.size(), 150u);
        for (const TsMessage& m : messages) {
            const std::string where =
                QString(m.context + QStringLiteral(": ") + m.source.left(60)).toStdString();
            EXPECT_TRUE(m.type.isEmpty()) << where << " is " << m.type.toStdString();
            EXPECT_FALSE(m.translation.trimmed().isEmpty()) << where;
            EXPECT_EQ(placeholders(m.translation), placeholders(m.source)) << where;
            EXPECT_EQ(accelerators(m.translation), accelerators(m.source)) << where;
        }
    }
}

// French typography, the same everywhere: a no-break space before "%" (as before ":" and ";"), and one
// kind of apostrophe.
TEST(TranslationFiles, FrenchTypographyIsTheSameEverywhere) {
    QString error;
    const std::vector<TsMessage> messages = readTs(tsPath(QStringLiteral("fr")), error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    static const QRegularExpression percentAfterSpace(QStringLiteral(" %(?![0-9])"));
    for (const TsMessage& m : messages) {
        const std::string where = m.source.left(60).toStdString();
        EXPECT_FALSE(m.translation.contains(percentAfterSpace)) << where << ": an ordinary space before %";
        EXPECT_FALSE(m.translation.contains(QChar(0x2019))) << where << ": a typographic apostrophe";
    }
}

TEST(TranslationFiles, EveryLanguageIsBuiltAndUsedForTheSystemLanguage) {
    for (const QString& language : Translations::languages()) {
        SCOPED_TRACE(language.toStdString());
        ASSERT_TRUE(Translations::install(QLocale(language)));
        const QString shown = QCoreApplication::translate("TDiagnosticOptionsForm", "Check &All");
        EXPECT_NE(shown, QStringLiteral("Check &All")) << "no translation loaded";
        // Messages kept in English are shown in the language too, and so are the toolkit's own buttons.
        EXPECT_NE(localizedMessage(QStringLiteral("The microphone has been successfully updated.")),
                  QStringLiteral("The microphone has been successfully updated."));
        EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }
    Translations::remove();
    EXPECT_EQ(QCoreApplication::translate("TDiagnosticOptionsForm", "Check &All"),
              QStringLiteral("Check &All"));
    // The first language the program speaks, by the locale's preference; English stops the search.
    EXPECT_EQ(Translations::chooseLanguage(QLocale(QStringLiteral("de_AT"))), QStringLiteral("de"));
    EXPECT_EQ(Translations::chooseLanguage(QLocale(QStringLiteral("pl_PL"))), QStringLiteral("pl"));
    EXPECT_EQ(Translations::chooseLanguage(QLocale(QStringLiteral("en_GB"))), QString());
    EXPECT_EQ(Translations::chooseLanguage(QLocale(QStringLiteral("ja_JP"))), QString());
    // A language the program does not speak leaves every text in English.
    EXPECT_FALSE(Translations::install(QLocale(QLocale::Japanese)));
    EXPECT_EQ(QCoreApplication::translate("TDiagnosticOptionsForm", "Check &All"),
              QStringLiteral("Check &All"));
}

// The update's checklist is shown translated and logged in English; messages kept for the log and the
// history are English in the code and translated only where a window shows them.
TEST(TranslationFiles, TheLogAndTheHistoryKeepEnglish) {
    ASSERT_TRUE(Translations::install(QLocale(QStringLiteral("de"))));
    TReadinessInput input;
    input.devicePath = QStringLiteral("/nonexistent/ttyACM9");
    input.firmwareFile = QStringLiteral("/nonexistent/5081_T_AB_1_30.bin.uld");
    const std::vector<TReadinessItem> logged = UpdateReadiness::check(input);
    input.localized = true;
    const std::vector<TReadinessItem> shown = UpdateReadiness::check(input);
    Translations::remove();
    ASSERT_EQ(logged.size(), shown.size());
    EXPECT_EQ(logged.back().title, QStringLiteral("Firmware file"));
    EXPECT_EQ(logged.back().detail, QStringLiteral("5081_T_AB_1_30.bin.uld does not exist"));
    EXPECT_NE(shown.back().title, logged.back().title);
    EXPECT_TRUE(shown.back().detail.startsWith(QStringLiteral("5081_T_AB_1_30.bin.uld")))
        << "the file name stays";
    EXPECT_NE(shown.back().detail, logged.back().detail);
}

// Every window in a language and, when `points` is not 0, with the application font at that size, both
// set as the desktop sets them: before the windows exist, which take their texts and fonts when built.
class InLanguageFixture : public EveryWindowFixture {
protected:
    void setUpIn(const std::string& languageName, int points = 0) {
        const QString language = QString::fromStdString(languageName);
        if (language != QLatin1String("en")) {
            ASSERT_TRUE(Translations::install(QLocale(language)));
        }
        if (points > 0)
            QApplication::setFont(DesktopSchemes::applicationFont(points));
        EveryWindowFixture::SetUp();
    }
    void TearDown() override {
        EveryWindowFixture::TearDown();
        Translations::remove();
        QApplication::setFont(defaultFont);
    }

    // Every window shows all of its texts, each accelerator once, and no button over another.
    void expectEveryWindowShowsItsTextsWhole() {
        visitEveryWindow([&](const QString& name, QWidget* w) {
            const QStringList cut = cutTexts(w);
            EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << " (" << w->width() << 'x' << w->height()
                                       << "): " << cut.join(QStringLiteral("; ")).toStdString();
            EXPECT_TRUE(mnemonicClashes(w).isEmpty())
                << name.toStdString() << ": " << mnemonicClashes(w).join(QStringLiteral("; ")).toStdString();
            const QStringList crowded = overlappingButtons(w);
            EXPECT_TRUE(crowded.isEmpty())
                << name.toStdString() << ": " << crowded.join(QStringLiteral("; ")).toStdString();
        });
    }

private:
    const QFont defaultFont = QApplication::font();
};

class LanguagesTest : public InLanguageFixture, public testing::WithParamInterface<std::string> {
protected:
    void SetUp() override { setUpIn(GetParam()); }
};

TEST_P(LanguagesTest, EveryWindowShowsItsTextsWhole) {
    expectEveryWindowShowsItsTextsWhole();
}

// The subject beside the logo is drawn in the language, not baked into the picture, and it ends before
// the picture's level bars.
TEST_P(LanguagesTest, TheTitleBesideTheLogoIsInTheLanguage) {
    const QString title = QCoreApplication::translate("TMainForm", "Microphone Settings");
    if (GetParam() != "en") {
        EXPECT_NE(title, QStringLiteral("Microphone Settings"));
    }
    const QImage bare =
        Pictures::pixmap(QStringLiteral("TITLESTRIP"), 1).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage drawn = TMainForm::titleStrip(title, 1).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(bare.size(), drawn.size());
    int inTitle = 0, beyond = 0, bareText = 0;
    for (int y = 0; y < bare.height(); ++y) {
        for (int x = 0; x < bare.width(); ++x) {
            const bool changed = bare.pixel(x, y) != drawn.pixel(x, y);
            if (x >= 18 && x < 320) {
                inTitle += changed;
                bareText += qAlpha(bare.pixel(x, y)) != 0;
            } else {
                beyond += changed;
            }
        }
    }
    EXPECT_EQ(bareText, 0) << "the picture itself holds text";
    EXPECT_GT(inTitle, 100) << "no title drawn";
    EXPECT_EQ(beyond, 0) << "the title reaches the level bars";
}

// The log types' list shows their descriptions in the language; the log and options.ini keep English.
TEST_P(LanguagesTest, TheLogTypesAreListedInTheLanguage) {
    TLogger::registerLogType(QStringLiteral("SerialDebugLogging"), QStringLiteral("Serial Communications"),
                             false);
    TDiagnosticOptionsForm dialog(nullptr);
    dialog.show(); // fills the list
    TLogger::TRegisteredLogTypeList& registry = TLogger::registeredLogTypes();
    QStringList english;
    for (const QString& key : registry.keys())
        english << registry.description(key);
    ASSERT_GT(dialog.ui().diagList->count(), 0);
    for (int i = 0; i < dialog.ui().diagList->count(); ++i) {
        const QString shown = dialog.ui().diagList->item(i)->text();
        EXPECT_FALSE(shown.trimmed().isEmpty());
        if (GetParam() != "en" && shown != QStringLiteral("General")) { // "General" is the same in Spanish
            EXPECT_FALSE(english.contains(shown)) << shown.toStdString() << " is not translated";
        }
    }
    EXPECT_EQ(registry.description(QStringLiteral("SerialDebugLogging")),
              QStringLiteral("Serial Communications"));
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguagesTest, testing::Values("en", "de", "fr", "es", "nl", "it", "pl"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// The larger application fonts of desktops (GNOME's default is 11 pt): the windows grow to hold their
// texts, wrapped ones included, in every language.
class LargeFontsTest : public InLanguageFixture,
                       public testing::WithParamInterface<std::tuple<std::string, int>> {
protected:
    void SetUp() override { setUpIn(std::get<0>(GetParam()), std::get<1>(GetParam())); }
};

TEST_P(LargeFontsTest, EveryWindowShowsItsTextsWhole) {
    expectEveryWindowShowsItsTextsWhole();
}

INSTANTIATE_TEST_SUITE_P(Fonts, LargeFontsTest,
                         testing::Combine(testing::Values("en", "de", "fr", "es", "nl", "it", "pl"),
                                          testing::Values(11, 14)),
                         [](const testing::TestParamInfo<std::tuple<std::string, int>>& info) {
                             return std::get<0>(info.param) + "_" + std::to_string(std::get<1>(info.param)) +
                                    "pt";
                         });

// At the default font the windows keep the sizes they were designed in: they grow only for a larger font
// or a longer text. (The update dialog's height depends on its checklist, Diagnostic Options is the
// user's to size.)
class DesignedSizesTest : public InLanguageFixture {
protected:
    void SetUp() override { setUpIn("en"); }
};

TEST_F(DesignedSizesTest, HoldAtTheDefaultFont) {
    const QMap<QString, QSize> designed{
        {QStringLiteral("start page"), {714, 619}},      {QStringLiteral("main page"), {714, 619}},
        {QStringLiteral("error page"), {714, 619}},      {QStringLiteral("update page"), {714, 619}},
        {QStringLiteral("name dialog"), {224, 183}},     {QStringLiteral("TalkRange dialog"), {478, 254}},
        {QStringLiteral("channels dialog"), {457, 242}}, {QStringLiteral("channel information"), {571, 407}},
        {QStringLiteral("About window"), {443, 239}},    {QStringLiteral("update history"), {900, 420}},
    };
    QStringList seen;
    visitEveryWindow([&](const QString& name, QWidget* w) {
        if (designed.contains(name)) {
            EXPECT_EQ(w->size(), designed.value(name)) << name.toStdString();
            seen << name;
        }
    });
    seen.removeDuplicates();
    EXPECT_EQ(seen.size(), designed.size()) << seen.join(QStringLiteral(", ")).toStdString();
}

// The update dialog's checklist of what is not ready goes under its buttons wherever they are: at a large
// font the dialog has grown for its title, and the start checks again and shows the list anew.
class LargeFontUpdateDialogTest : public InLanguageFixture {
protected:
    void SetUp() override { setUpIn("en", 14); }
};

TEST_F(LargeFontUpdateDialogTest, TheChecklistShownAtTheStartFitsUnderTheButtons) {
    plugAndShow();
    TFirmwareUpdateForm dialog(window.get());
    dialog.readiness = [] {
        return std::vector<TReadinessItem>{{QStringLiteral("Battery"), TReadinessItem::TOutcome::Failed,
                                            QStringLiteral("5 %, less than 10 %"),
                                            QStringLiteral("charge it")}};
    };
    dialog.autoStart = true;
    QStringList found;
    int shown = 0;
    dialog.errorBox = [&](const QString&) {
        ++shown;
        QApplication::processEvents(); // the dialog's layout requests
        found << cutTexts(&dialog) << overlappingButtons(&dialog);
    };
    dialog.exec();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("; ")).toStdString();
}
