#pragma once
// ARGB colour value of the drawn panels. Its four components are separate properties so that a stored
// form keeps a colour together with its transparency.

#include "GDIpDrawing.h"

#include <QMetaType>
#include <QVariant>

class TGDIpColour {
    Q_GADGET
    Q_PROPERTY(quint8 R READ R WRITE setR)
    Q_PROPERTY(quint8 G READ G WRITE setG)
    Q_PROPERTY(quint8 B READ B WRITE setB)
    Q_PROPERTY(quint8 A READ A WRITE setA)

public:
    // Opaque black.
    TGDIpColour() = default;
    TGDIpColour(const TGDIpColour& colour) = default;
    TGDIpColour& operator=(const TGDIpColour& colour) = default;
    explicit TGDIpColour(ARGB colour) : fColour(colour) {}
    // Opaque colour from a toolkit colour.
    explicit TGDIpColour(TColor colour) : fColour(colourToARGB(colour)) {}
    TGDIpColour(quint8 r, quint8 g, quint8 b, quint8 a = 255) : fColour(makeARGB(a, r, g, b)) {}

    quint8 R() const { return argbRed(fColour); }
    quint8 G() const { return argbGreen(fColour); }
    quint8 B() const { return argbBlue(fColour); }
    quint8 A() const { return argbAlpha(fColour); }
    void setR(quint8 value) { fColour = makeARGB(A(), value, G(), B()); }
    void setG(quint8 value) { fColour = makeARGB(A(), R(), value, B()); }
    void setB(quint8 value) { fColour = makeARGB(A(), R(), G(), value); }
    void setA(quint8 value) { fColour = makeARGB(value, R(), G(), B()); }

    // Toolkit colour: alpha dropped on reading, opaque on writing.
    TColor asTColor() const { return argbToColour(fColour); }
    void setAsTColor(TColor colour) { fColour = colourToARGB(colour); }

    ARGB asTGPColor() const { return fColour; }
    void setAsTGPColor(ARGB colour) { fColour = colour; }

    QColor toQColor() const { return ::toQColor(fColour); }

    // Copies another colour; no source leaves this colour unchanged.
    void Assign(const TGDIpColour* source);
    // The same for a variant: empty does nothing, a TGDIpColour is copied, anything else throws
    // std::invalid_argument ("Cannot assign a <type> to a TGDIpColour.") and leaves the colour unchanged.
    void Assign(const QVariant& source);

    friend bool operator==(const TGDIpColour& a, const TGDIpColour& b) { return a.fColour == b.fColour; }

private:
    ARGB fColour = 0xFF000000;
};

Q_DECLARE_METATYPE(TGDIpColour)
