/*
 * Checks a colour value held as one ARGB number, with alpha in the top byte and blue in the
 * lowest, and its exchange with the toolkit's TColor, which has red in the lowest byte and no
 * alpha. Most checks set a colour one way and read it back through asTGPColor, so a swapped byte
 * shows up in the hexadecimal result. The free functions for lightening, darkening and converting
 * work on the plain numbers. Each test makes its own colours, so their order does not matter.
 */
#include "GDIpColour.h"

#include <QMetaProperty>
#include <QString>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(GDIpColour, Constructors) {
    struct Case {
        const char* what;
        TGDIpColour colour;
        ARGB argb;
    };
    const TGDIpColour source(1, 2, 3, 4);
    // The arguments run R, G, B, A, but alpha lands in the top byte: (10, 20, 30, 40) gives
    // 0x280A141E. From TColor 0x12345678 the bytes 78, 56 and 34 become red, green and blue, and
    // alpha is set to FF.
    for (const Case& c :
         {Case{"default", TGDIpColour(), 0xFF000000u}, Case{"copy", TGDIpColour(source), 0x04010203u},
          Case{"ARGB", TGDIpColour(ARGB{0x80FF0000u}), 0x80FF0000u},
          Case{"toolkit colour", TGDIpColour(TColor{0x0000FF}), 0xFFFF0000u},
          Case{"toolkit colour, top byte ignored", TGDIpColour(TColor{0x12345678}), 0xFF785634u},
          Case{"RGB", TGDIpColour(10, 20, 30), 0xFF0A141Eu},
          Case{"RGBA", TGDIpColour(10, 20, 30, 40), 0x280A141Eu}})
        EXPECT_EQ(c.colour.asTGPColor(), c.argb) << c.what;
}

TEST(GDIpColour, ComponentsReplaceOneByte) {
    TGDIpColour colour;
    colour.setA(128);
    EXPECT_EQ(colour.asTGPColor(), 0x80000000u);
    colour.setR(0x11);
    colour.setG(0x22);
    colour.setB(0x33);
    EXPECT_EQ(colour.asTGPColor(), 0x80112233u);
    EXPECT_EQ(colour.R(), 0x11);
    EXPECT_EQ(colour.G(), 0x22);
    EXPECT_EQ(colour.B(), 0x33);
    EXPECT_EQ(colour.A(), 0x80);
}

TEST(GDIpColour, ToolkitColourConversions) {
    TGDIpColour colour(ARGB{0x80FF0000u});
    EXPECT_EQ(colour.asTColor(), TColor{0x0000FF});
    colour.setAsTColor(TColor{0x00FF0000}); // blue; alpha becomes opaque
    EXPECT_EQ(colour.asTGPColor(), 0xFF0000FFu);
    colour.setAsTGPColor(0x11223344u);
    EXPECT_EQ(colour.asTGPColor(), 0x11223344u);
    EXPECT_EQ(colour.asTColor(), TColor{0x443322});
    EXPECT_EQ(colour.toQColor(), QColor(0x22, 0x33, 0x44, 0x11));
}

TEST(GDIpColour, AssignCopiesIgnoresNothingAndRejectsOtherTypes) {
    TGDIpColour colour(1, 2, 3, 4);
    const TGDIpColour other(5, 6, 7, 8);
    colour.Assign(&other);
    EXPECT_EQ(colour, other);

    // The cast names the pointer overload. A null pointer, like the empty QVariant below, leaves
    // the colour as it was.
    colour.Assign(static_cast<const TGDIpColour*>(nullptr));
    EXPECT_EQ(colour, other);
    colour.Assign(QVariant());
    EXPECT_EQ(colour, other);

    colour.Assign(QVariant::fromValue(TGDIpColour(9, 9, 9, 9)));
    EXPECT_EQ(colour, TGDIpColour(9, 9, 9, 9));

    try {
        colour.Assign(QVariant(QStringLiteral("red")));
        ADD_FAILURE() << "a string was assigned";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a QString to a TGDIpColour.");
    }
    // The refused assignment must not have changed the colour.
    EXPECT_EQ(colour, TGDIpColour(9, 9, 9, 9));
}

TEST(GDIpColour, ComponentsArePublishedProperties) {
    // A stored form keeps the four components; they are reachable by name.
    TGDIpColour colour(1, 2, 3, 4);
    const QMetaObject& meta = TGDIpColour::staticMetaObject;
    for (auto [name, value] : {std::pair{"R", 1}, std::pair{"G", 2}, std::pair{"B", 3}, std::pair{"A", 4}}) {
        // An unknown name gives index -1 and an invalid property, which the assertion catches
        // before it is read.
        const QMetaProperty p = meta.property(meta.indexOfProperty(name));
        ASSERT_TRUE(p.isValid()) << name;
        EXPECT_EQ(p.readOnGadget(&colour).toInt(), value) << name;
    }
    meta.property(meta.indexOfProperty("A")).writeOnGadget(&colour, 200);
    EXPECT_EQ(colour.asTGPColor(), 0xC8010203u);
}

TEST(GDIpColour, LightenAndDarkenClampEachChannel) {
    // Alpha stays as it is. Adding 75 takes 200 to 275, cut to 255; taking 35 from 20 stops at 0.
    EXPECT_EQ(lighten(makeARGB(0x80, 10, 200, 255), 75), makeARGB(0x80, 85, 255, 255));
    EXPECT_EQ(darken(makeARGB(0x80, 20, 100, 0), 35), makeARGB(0x80, 0, 65, 0));
    // A negative amount (a property set to one) saturates instead of wrapping around.
    EXPECT_EQ(lighten(makeARGB(0xFF, 10, 200, 0), -20), makeARGB(0xFF, 0, 180, 0));
    EXPECT_EQ(darken(makeARGB(0xFF, 250, 20, 0), -20), makeARGB(0xFF, 255, 40, 20));
    // Red and blue are equal here, so only the next line would show them swapped.
    EXPECT_EQ(colourToARGB(TColor{0x229922}), 0xFF229922u);
    EXPECT_EQ(colourToARGB(TColor{0x0000FF}), 0xFFFF0000u);
}
