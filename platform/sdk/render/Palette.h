/*
 * Declares the colour set that the painting code reads. An object is filled by forIndex and has no
 * setters, so its colours stay consistent with its index.
 */
#pragma once

#include <QColor>

#include "GeoPicture.h"

namespace platform {

// Colours of one display palette (0 day, 1 dusk, 2 night).
class Palette {
public:
    // An index outside 0 to 2 gives the day palette, and index() then reports 0, not the number
    // asked for.
    static Palette forIndex(int palette);

    int index() const { return m_index; }
    QColor background() const { return m_background; }
    QColor land() const { return m_land; }
    QColor coast() const { return m_coast; }
    // Depth shading by the area's shallower limit; twoShades uses only shallow and deep.
    QColor depthArea(double drval1, double safetyContour, bool twoShades) const;
    QColor contour() const { return m_contour; }
    QColor sounding(bool shallow) const { return shallow ? m_soundingShallow : m_soundingDeep; }
    QColor graticule() const { return m_graticule; }
    QColor text() const { return m_text; }
    QColor ownShip() const { return m_ownShip; }
    QColor danger() const { return m_danger; }
    QColor areaBoundary() const { return m_areaBoundary; }
    QColor lightRed() const { return m_red; }
    QColor lightGreen() const { return m_green; }
    // White lights are drawn in yellow.
    QColor lightWhite() const { return m_yellow; }
    QColor role(GeoPicture::Role role) const;

private:
    // A default-constructed Palette has index 0 but invalid QColor members; only forIndex gives
    // them values.
    int m_index = 0;
    QColor m_background, m_land, m_coast, m_contour, m_graticule, m_text, m_ownShip, m_danger, m_areaBoundary;
    QColor m_depthIntertidal, m_depthVeryShallow, m_depthShallow, m_depthMedium, m_depthDeep;
    QColor m_soundingShallow, m_soundingDeep, m_red, m_green, m_yellow, m_tool;
};

} // namespace platform
