#pragma once
// One USB serial port as the device monitor finds it. Identity is vendor, product and port number,
// compared exactly; everything else (display name, connection time, properties) is descriptive.
//
// A record has one owner. Notifications hand out records that live only for the call; a receiver
// that keeps one stores a clone, which shares nothing with its source.

#include <QDateTime>
#include <QString>

#include <memory>
#include <unordered_map>

class TUSBSerialDeviceInfo {
public:
    // A named extra value. Virtual clone so that a specialised property copies as itself.
    class TProperty {
    public:
        explicit TProperty(QString text) : value(std::move(text)) {}
        virtual ~TProperty() = default;
        TProperty(const TProperty&) = delete;
        TProperty& operator=(const TProperty&) = delete;

        virtual std::unique_ptr<TProperty> clone() const;
        // The text read as a signed 32-bit integer; 0 when it is not a valid one.
        int valueAsInteger() const;
        // True exactly when the text is "1".
        bool valueAsBoolean() const;

        QString value;
    };

    // Property id (exact, case-sensitive) to its value; the record owns every value.
    using TPropertyList = std::unordered_map<QString, std::unique_ptr<TProperty>>;

    // connectionTime is the current local date and time.
    TUSBSerialDeviceInfo(QString vendorId, QString productId, QString name, int portNumber);
    ~TUSBSerialDeviceInfo();
    TUSBSerialDeviceInfo(const TUSBSerialDeviceInfo&) = delete;
    TUSBSerialDeviceInfo& operator=(const TUSBSerialDeviceInfo&) = delete;

    // Same identity, name and connection time (not a new time); every property copied.
    std::unique_ptr<TUSBSerialDeviceInfo> clone() const;
    // False for nullptr; otherwise productId, vendorId and portNumber are equal (case-sensitive).
    bool equals(const TUSBSerialDeviceInfo* a) const;
    // "productId, vendorId, portNumber, name", for log lines.
    QString description() const;

    // Vendor part of the plug-and-play id with its prefix, exactly as found, e.g. VID_23DC.
    const QString& vendorId() const { return fVendorId; }
    // Product part with its prefix, e.g. PID_5081.
    const QString& productId() const { return fProductId; }
    // The port's display name as the system gives it.
    const QString& name() const { return fName; }
    // COM port number; 1 stands for COM1.
    int portNumber() const { return fPortNumber; }
    // Local time at which the record was constructed. Kept as an instant and made local when asked: the
    // monitor builds a record for every port on every pass, and local time consults the time zone file.
    QDateTime connectionTime() const { return QDateTime::fromMSecsSinceEpoch(fConnectionMSecs); }

    // Replace the text of an existing property, or add it. Integers are stored as decimal text,
    // Booleans as "1" or "0".
    void setProperty(const QString& propertyId, const QString& value);
    void setProperty(const QString& propertyId, int value);
    void setProperty(const QString& propertyId, bool value);
    // A string literal would silently pick the bool overload.
    void setProperty(const QString& propertyId, const char* value) = delete;

    // As setProperty, but false and no change when the property already holds exactly that text.
    bool setPropertyIfChanged(const QString& propertyId, const QString& value);
    bool setPropertyIfChanged(const QString& propertyId, int value);
    bool setPropertyIfChanged(const QString& propertyId, bool value);
    bool setPropertyIfChanged(const QString& propertyId, const char* value) = delete;

    // nullptr when absent; the record keeps ownership.
    TProperty* getProperty(const QString& propertyId) const;
    // The text, or empty when absent.
    QString strValue(const QString& propertyId) const;
    // valueAsInteger, or 0 when absent.
    int intValue(const QString& propertyId) const;
    // valueAsBoolean, or false when absent.
    bool boolValue(const QString& propertyId) const;

private:
    TPropertyList properties;
    QString fVendorId;
    QString fProductId;
    QString fName;
    int fPortNumber;
    qint64 fConnectionMSecs;
};

// The identity rule for lists of records: 0 when equal, -1 otherwise in either argument order. It
// never answers a positive value, so it serves equality lookups only, never sorting.
class TUSBSerialDeviceInfoComparer {
public:
    // Two nullptrs compare equal; a nullptr never equals a record.
    int Compare(const TUSBSerialDeviceInfo* left, const TUSBSerialDeviceInfo* right) const;
    // For std::find_if and the like: true when Compare gives 0.
    bool operator()(const TUSBSerialDeviceInfo* left, const TUSBSerialDeviceInfo* right) const {
        return Compare(left, right) == 0;
    }
};
