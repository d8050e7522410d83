/*
 * Replaces a colour's whole ARGB value from a pointer or a variant, so alpha travels with it.
 */
#include "GDIpColour.h"

#include <stdexcept>
#include <string>

void TGDIpColour::Assign(const TGDIpColour* source) {
    if (source)
        fColour = source->fColour;
}

void TGDIpColour::Assign(const QVariant& source) {
    if (!source.isValid() || source.isNull())
        return;
    // The type must match exactly: a QColor, for example, is not converted and reaches the throw.
    if (source.metaType() == QMetaType::fromType<TGDIpColour>()) {
        fColour = source.value<TGDIpColour>().fColour;
        return;
    }
    const char* typeName = source.metaType().name();
    throw std::invalid_argument(std::string("Cannot assign a ") + (typeName ? typeName : "value") +
                                " to a TGDIpColour.");
}
