/*
 * Keeps one port's identity together with a set of properties stored as text. The integer and
 * Boolean setters convert and pass on to the text overloads, while the typed readers look the
 * property up and convert on each read. Nothing here locks, so threads sharing a record must
 * coordinate themselves.
 */
#include "USBSerialDeviceInfo.h"

#include "DeviceText.h"

// Makes a plain TProperty: a derived class that does not override this loses its type and its own
// fields in a copied record.
std::unique_ptr<TUSBSerialDeviceInfo::TProperty> TUSBSerialDeviceInfo::TProperty::clone() const {
    return std::make_unique<TProperty>(value);
}

int TUSBSerialDeviceInfo::TProperty::valueAsInteger() const {
    return strToIntDef(value, 0);
}

// "true" and "01" both read as false.
bool TUSBSerialDeviceInfo::TProperty::valueAsBoolean() const {
    return value == u"1";
}

TUSBSerialDeviceInfo::TUSBSerialDeviceInfo(QString vendorId, QString productId, QString name, int portNumber)
    : fVendorId(std::move(vendorId)), fProductId(std::move(productId)), fName(std::move(name)),
      fPortNumber(portNumber), fConnectionMSecs(QDateTime::currentMSecsSinceEpoch()) {}

TUSBSerialDeviceInfo::~TUSBSerialDeviceInfo() = default;

std::unique_ptr<TUSBSerialDeviceInfo> TUSBSerialDeviceInfo::clone() const {
    auto copy = std::make_unique<TUSBSerialDeviceInfo>(fVendorId, fProductId, fName, fPortNumber);
    // The constructor has just stamped the copy with the present time; this puts the original's
    // back.
    copy->fConnectionMSecs = fConnectionMSecs;
    copy->properties.reserve(properties.size());
    // The virtual clone gives the copy property objects of its own, so changing one record leaves
    // the other alone.
    for (const auto& [id, property] : properties)
        copy->properties.emplace(id, property->clone());
    return copy;
}

bool TUSBSerialDeviceInfo::equals(const TUSBSerialDeviceInfo* a) const {
    if (!a)
        return false;
    // The name is left out, so a port whose display name changes still counts as the same device.
    return fProductId == a->fProductId && fVendorId == a->fVendorId && fPortNumber == a->fPortNumber;
}

QString TUSBSerialDeviceInfo::description() const {
    return fProductId + u", " + fVendorId + u", " + QString::number(fPortNumber) + u", " + fName;
}

void TUSBSerialDeviceInfo::setProperty(const QString& propertyId, const QString& value) {
    auto it = properties.find(propertyId);
    // Changing the text in place keeps the property object, so its derived type and pointers from
    // getProperty stay valid.
    if (it != properties.end())
        it->second->value = value;
    else
        properties.emplace(propertyId, std::make_unique<TProperty>(value));
}

void TUSBSerialDeviceInfo::setProperty(const QString& propertyId, int value) {
    setProperty(propertyId, QString::number(value));
}

void TUSBSerialDeviceInfo::setProperty(const QString& propertyId, bool value) {
    setProperty(propertyId, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TUSBSerialDeviceInfo::setPropertyIfChanged(const QString& propertyId, const QString& value) {
    const TProperty* existing = getProperty(propertyId);
    // A missing property counts as changed even when the new text is empty: it is added and the
    // result is true.
    if (existing && existing->value == value)
        return false;
    setProperty(propertyId, value);
    return true;
}

bool TUSBSerialDeviceInfo::setPropertyIfChanged(const QString& propertyId, int value) {
    // The comparison is on text: a property holding "07" set to 7 becomes "7" and reports a
    // change.
    return setPropertyIfChanged(propertyId, QString::number(value));
}

bool TUSBSerialDeviceInfo::setPropertyIfChanged(const QString& propertyId, bool value) {
    return setPropertyIfChanged(propertyId, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Although const, this hands out a modifiable property; a caller can change its text without going
// through setProperty.
TUSBSerialDeviceInfo::TProperty* TUSBSerialDeviceInfo::getProperty(const QString& propertyId) const {
    auto it = properties.find(propertyId);
    return it == properties.end() ? nullptr : it->second.get();
}

QString TUSBSerialDeviceInfo::strValue(const QString& propertyId) const {
    const TProperty* p = getProperty(propertyId);
    return p ? p->value : QString();
}

int TUSBSerialDeviceInfo::intValue(const QString& propertyId) const {
    const TProperty* p = getProperty(propertyId);
    // 0 can mean absent, not a number or a stored 0; getProperty tells an absent one apart.
    return p ? p->valueAsInteger() : 0;
}

bool TUSBSerialDeviceInfo::boolValue(const QString& propertyId) const {
    const TProperty* p = getProperty(propertyId);
    return p ? p->valueAsBoolean() : false;
}

int TUSBSerialDeviceInfoComparer::Compare(const TUSBSerialDeviceInfo* left,
                                          const TUSBSerialDeviceInfo* right) const {
    // Must precede the equals call, which needs a non-null left. Here the pointers match only if
    // both are null.
    if (!left || !right)
        return left == right ? 0 : -1;
    return left->equals(right) ? 0 : -1;
}
