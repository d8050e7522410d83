/*
 * Checks the record that describes one USB serial port: its identity, its copy, its log text and
 * its set of text properties looked up by id. Identity rests on vendor, product and port number,
 * and the comparer must agree with equals() on it. Properties are stored as text whatever type was
 * set, and the typed readers convert that text on each call.
 */
#include "USBSerialDeviceInfo.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Takes the port before the name, the reverse of the constructor, so that the name can have a
// default.
std::unique_ptr<TUSBSerialDeviceInfo> record(const char* vendor, const char* product, int port,
                                             const char* name = "Harlune Microphone (COM7)") {
    return std::make_unique<TUSBSerialDeviceInfo>(QString::fromLatin1(vendor), QString::fromLatin1(product),
                                                  QString::fromLatin1(name), port);
}

TEST(USBSerialDeviceInfo, IdentityIsVendorProductAndPortExactly) {
    const auto base = record("VID_23DC", "PID_5081", 7);
    struct Case {
        const char* name;
        std::unique_ptr<TUSBSerialDeviceInfo> other;
        bool same;
    };
    // Each row departs from the base record in one part, so a wrong result points at the part that
    // was misjudged.
    Case cases[] = {
        {"differentDisplayName", record("VID_23DC", "PID_5081", 7, "Other name"), true},
        {"otherPort", record("VID_23DC", "PID_5081", 8), false},
        {"vendorInOtherCase", record("VID_23dc", "PID_5081", 7), false},
        {"otherProduct", record("VID_23DC", "PID_5082", 7), false},
        {"otherVendor", record("VID_0000", "PID_5081", 7), false},
    };
    const TUSBSerialDeviceInfoComparer comparer;
    for (const Case& c : cases) {
        // Asked in both directions, since equality has to be symmetric.
        EXPECT_EQ(base->equals(c.other.get()), c.same) << c.name;
        EXPECT_EQ(c.other->equals(base.get()), c.same) << c.name;
        // Never positive: the comparer serves equality lookups, not sorting.
        EXPECT_EQ(comparer.Compare(base.get(), c.other.get()), c.same ? 0 : -1) << c.name;
        EXPECT_EQ(comparer.Compare(c.other.get(), base.get()), c.same ? 0 : -1) << c.name;
    }
    // Null equals no record, and the comparer accepts it on either side.
    EXPECT_FALSE(base->equals(nullptr));
    EXPECT_EQ(comparer.Compare(base.get(), nullptr), -1);
    EXPECT_EQ(comparer.Compare(nullptr, base.get()), -1);
}

// The comparer's call operator is true for equal records, so it serves find_if directly; it is not
// a less-than. The first entry differs in port and must be passed over, while the probe's other
// name must not prevent the match.
TEST(USBSerialDeviceInfo, ComparerFindsARecordInAList) {
    std::vector<std::unique_ptr<TUSBSerialDeviceInfo>> list;
    list.push_back(record("VID_23DC", "PID_5081", 3));
    list.push_back(record("VID_23DC", "PID_5081", 7));
    const auto probe = record("VID_23DC", "PID_5081", 7, "renamed port");
    const TUSBSerialDeviceInfoComparer comparer;
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& r) { return comparer(r.get(), probe.get()); });
    ASSERT_NE(it, list.end());
    EXPECT_EQ((*it)->portNumber(), 7);
}

// The copy takes over the original connection time instead of getting a new one, but owns its
// property objects: the two getProperty() pointers differ. Changing or adding a property on the
// copy therefore leaves the source as it was.
TEST(USBSerialDeviceInfo, CloneKeepsTimeAndSharesNothing) {
    auto source = record("VID_23DC", "PID_5081", 7);
    source->setProperty(QStringLiteral("serial"), QStringLiteral("HM1"));
    const auto copy = source->clone();
    EXPECT_TRUE(copy->equals(source.get()));
    EXPECT_EQ(copy->connectionTime(), source->connectionTime());
    EXPECT_EQ(copy->name(), source->name());
    EXPECT_EQ(copy->strValue(QStringLiteral("serial")), QStringLiteral("HM1"));
    EXPECT_NE(copy->getProperty(QStringLiteral("serial")), source->getProperty(QStringLiteral("serial")));

    copy->setProperty(QStringLiteral("serial"), QStringLiteral("HM2"));
    copy->setProperty(QStringLiteral("added"), 1);
    EXPECT_EQ(source->strValue(QStringLiteral("serial")), QStringLiteral("HM1"));
    EXPECT_EQ(source->getProperty(QStringLiteral("added")), nullptr);
    // The copy outlives its source intact.
    source.reset();
    EXPECT_EQ(copy->strValue(QStringLiteral("serial")), QStringLiteral("HM2"));
}

// Product comes before vendor here. The monitor's tests compare this exact text and search it for
// pieces such as ", 5, ", so a change of format breaks them too.
TEST(USBSerialDeviceInfo, DescriptionForLogLines) {
    const auto r = record("VID_23DC", "PID_5081", 7, "Harlune Microphone (COM7)");
    EXPECT_EQ(r->description(), QStringLiteral("PID_5081, VID_23DC, 7, Harlune Microphone (COM7)"));
}

TEST(USBSerialDeviceInfo, TypedReaders) {
    auto r = record("VID_23DC", "PID_5081", 1);
    struct Case {
        const char* text;
        int asInt;
        bool asBool;
    };
    // Text that is not a whole number within int range reads as 0; 4294967296 is 2^32, too large
    // for a 32-bit int. Only the text "1" reads as true, so "true" and "42" are both false.
    const Case cases[] = {{"1", 1, true},    {"0", 0, false},   {"true", 0, false}, {"42", 42, false},
                          {"-3", -3, false}, {"abc", 0, false}, {"", 0, false},     {"4294967296", 0, false}};
    for (const Case& c : cases) {
        r->setProperty(QStringLiteral("p"), QString::fromLatin1(c.text));
        EXPECT_EQ(r->intValue(QStringLiteral("p")), c.asInt) << c.text;
        EXPECT_EQ(r->boolValue(QStringLiteral("p")), c.asBool) << c.text;
    }
    EXPECT_EQ(r->intValue(QStringLiteral("absent")), 0);
    EXPECT_FALSE(r->boolValue(QStringLiteral("absent")));
    EXPECT_EQ(r->strValue(QStringLiteral("absent")), QString());
    // Only getProperty() tells an absent id from an empty value, because the typed readers return
    // the same defaults for both.
    EXPECT_EQ(r->getProperty(QStringLiteral("absent")), nullptr);
    // Ids are case-sensitive.
    EXPECT_EQ(r->getProperty(QStringLiteral("P")), nullptr);
}

TEST(USBSerialDeviceInfo, SetPropertyConvertsAndReplaces) {
    auto r = record("VID_23DC", "PID_5081", 1);
    r->setProperty(QStringLiteral("n"), -12);
    EXPECT_EQ(r->strValue(QStringLiteral("n")), QStringLiteral("-12"));
    r->setProperty(QStringLiteral("b"), true);
    EXPECT_EQ(r->strValue(QStringLiteral("b")), QStringLiteral("1"));
    r->setProperty(QStringLiteral("b"), false);
    EXPECT_EQ(r->strValue(QStringLiteral("b")), QStringLiteral("0"));
    // Callers may hold this pointer across a later setProperty() on the same id, which must change
    // the value and keep the object.
    TUSBSerialDeviceInfo::TProperty* before = r->getProperty(QStringLiteral("n"));
    r->setProperty(QStringLiteral("n"), QStringLiteral("text"));
    EXPECT_EQ(r->getProperty(QStringLiteral("n")), before) << "an existing property is updated in place";
    EXPECT_EQ(before->value, QStringLiteral("text"));
}

TEST(USBSerialDeviceInfo, SetPropertyIfChangedReportsChanges) {
    auto r = record("VID_23DC", "PID_5081", 1);
    EXPECT_TRUE(r->setPropertyIfChanged(QStringLiteral("level"), 5)) << "new id";
    EXPECT_FALSE(r->setPropertyIfChanged(QStringLiteral("level"), QStringLiteral("5")))
        << "the integer 5 and the text 5 are the same value";
    EXPECT_FALSE(r->setPropertyIfChanged(QStringLiteral("level"), 5));
    // Values are compared as text: "05" differs from "5", though both are the integer 5.
    EXPECT_TRUE(r->setPropertyIfChanged(QStringLiteral("level"), QStringLiteral("05")));
    EXPECT_EQ(r->strValue(QStringLiteral("level")), QStringLiteral("05"));
    EXPECT_TRUE(r->setPropertyIfChanged(QStringLiteral("flag"), true));
    EXPECT_FALSE(r->setPropertyIfChanged(QStringLiteral("flag"), QStringLiteral("1")));
    EXPECT_TRUE(r->setPropertyIfChanged(QStringLiteral("flag"), false));
    EXPECT_EQ(r->strValue(QStringLiteral("flag")), QStringLiteral("0"));
    // The id is absent, and strValue() would already give an empty text for it. Comparing values
    // alone would thus report no change, so the presence of the id has to be checked as well.
    EXPECT_TRUE(r->setPropertyIfChanged(QStringLiteral("empty"), QString()))
        << "an absent id counts as changed";
}

} // namespace
