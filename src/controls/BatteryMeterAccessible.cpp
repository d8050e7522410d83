/*
 * Connects the battery meter to Qt's accessibility layer. Once the factory is installed, Qt calls
 * it for an object and gets a wrapper, which reads level and charging state from the live widget
 * at each request and keeps no copy.
 */
#include "BatteryMeterAccessible.h"

#include "GDIpBatteryMeter.h"

#include <QCoreApplication>

#include <mutex>

namespace {

QAccessibleInterface* createForMeter(const QString& className, QObject* object) {
    // The widget check makes the cast to QWidget valid; nullptr tells Qt that this factory has no
    // answer.
    if (className == QLatin1String("TGDIpBatteryMeter") && object && object->isWidgetType())
        return new TBatteryMeterAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

TBatteryMeterAccessible::TBatteryMeterAccessible(QWidget* meter)
    : QAccessibleWidget(meter, QAccessible::ProgressBar) {}

const TGDIpBatteryMeter* TBatteryMeterAccessible::meter() const {
    return static_cast<const TGDIpBatteryMeter*>(widget());
}

void* TBatteryMeterAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast comes before the conversion to void*, because the value interface is a second base
    // class with its own address within the object.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TBatteryMeterAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value) {
        return meter()->IsCharging()
                   ? QCoreApplication::translate("TGDIpBatteryMeter", "%1 %, charging")
                         .arg(meter()->Position())
                   : QCoreApplication::translate("TGDIpBatteryMeter", "%1 %").arg(meter()->Position());
    }
    return QAccessibleWidget::text(kind);
}

QVariant TBatteryMeterAccessible::currentValue() const {
    return meter()->Position();
}
void TBatteryMeterAccessible::setCurrentValue(const QVariant&) {}
QVariant TBatteryMeterAccessible::maximumValue() const {
    return 100;
}
QVariant TBatteryMeterAccessible::minimumValue() const {
    return 0;
}
QVariant TBatteryMeterAccessible::minimumStepSize() const {
    return 1;
}

void TBatteryMeterAccessible::installFactory() {
    // Each meter's constructor calls this, so the flag keeps the factory from being registered
    // again.
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(createForMeter); });
}
