#pragma once
// What screen readers learn of the battery meter: a level from 0 to 100 (value interface) and whether
// the microphone is charging, in the value's text.

#include <QAccessibleWidget>

class TGDIpBatteryMeter;

class TBatteryMeterAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TBatteryMeterAccessible(QWidget* meter);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override; // read only: the microphone reports its level
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // Makes every battery meter answer through this class; called by the meter itself.
    static void installFactory();

private:
    const TGDIpBatteryMeter* meter() const;
};
