/*
 * Builds the colour set of one display palette and answers colour lookups from it. forIndex fills
 * in the day colours first and then, for dusk or night, dims some of them and replaces others
 * outright. depthArea and role only read the finished members, so a Palette needs no further setup
 * once forIndex has returned it.
 */
#include "Palette.h"

namespace platform {

namespace {

// Darkens a day colour for dusk and night.
QColor dim(const QColor& c, double factor) { return QColor::fromRgbF(c.redF() * factor, c.greenF() * factor, c.blueF() * factor); }

} // namespace

Palette Palette::forIndex(int palette)
{
    Palette p;
    // An index outside 0 to 2 falls back to day, so 7 or -1 gives 0 and role can rely on one of
    // the three values.
    p.m_index = (palette >= 0 && palette <= 2) ? palette : 0;
    p.m_background = QColor(201, 237, 252);
    p.m_land = QColor(232, 208, 154);
    p.m_coast = QColor(82, 90, 92);
    p.m_contour = QColor(118, 129, 134);
    p.m_graticule = QColor(96, 96, 96);
    p.m_text = QColor(20, 20, 20);
    p.m_ownShip = QColor(20, 20, 20);
    p.m_danger = QColor(197, 69, 195);
    p.m_areaBoundary = QColor(197, 69, 195);
    p.m_depthIntertidal = QColor(130, 202, 154);
    p.m_depthVeryShallow = QColor(97, 183, 255);
    p.m_depthShallow = QColor(130, 202, 255);
    p.m_depthMedium = QColor(167, 218, 252);
    p.m_depthDeep = QColor(212, 234, 238);
    p.m_soundingShallow = QColor(7, 7, 7);
    p.m_soundingDeep = QColor(125, 137, 140);
    p.m_red = QColor(241, 84, 105);
    p.m_green = QColor(104, 228, 86);
    p.m_yellow = QColor(244, 218, 72);
    p.m_tool = QColor(255, 157, 0);
    // Both branches start from the day values above, so a colour neither dimmed nor replaced keeps
    // its day value. At dusk that holds for danger, the area boundary, the light colours and the
    // tool colour.
    if (p.m_index == 1) {
        // Dusk: the same hues at about half brightness, dark background.
        for (QColor* c : {&p.m_land, &p.m_depthIntertidal, &p.m_depthVeryShallow, &p.m_depthShallow,
                          &p.m_depthMedium, &p.m_depthDeep}) {
            *c = dim(*c, 0.45);
        }
        // Lines and text turn lighter here, because the day values, such as 20 of 255 for text,
        // would vanish on this dark background.
        p.m_background = QColor(36, 56, 70);
        p.m_coast = QColor(160, 170, 172);
        p.m_contour = QColor(140, 150, 155);
        p.m_graticule = QColor(170, 170, 170);
        p.m_text = QColor(215, 215, 215);
        p.m_ownShip = QColor(225, 225, 225);
        p.m_soundingShallow = QColor(225, 225, 225);
        p.m_soundingDeep = QColor(150, 160, 165);
    } else if (p.m_index == 2) {
        // Night: very dark, low-luminance colours so that the console does not dazzle.
        for (QColor* c : {&p.m_land, &p.m_depthIntertidal, &p.m_depthVeryShallow, &p.m_depthShallow,
                          &p.m_depthMedium, &p.m_depthDeep, &p.m_red, &p.m_green, &p.m_yellow, &p.m_danger,
                          &p.m_areaBoundary, &p.m_tool}) {
            *c = dim(*c, 0.2);
        }
        // Set outright rather than dimmed: a fifth of the day text colour would be 4 of 255, lost
        // against this background.
        p.m_background = QColor(6, 9, 14);
        p.m_coast = QColor(60, 64, 66);
        p.m_contour = QColor(50, 56, 60);
        p.m_graticule = QColor(60, 60, 60);
        p.m_text = QColor(75, 75, 75);
        p.m_ownShip = QColor(90, 90, 90);
        p.m_soundingShallow = QColor(80, 80, 80);
        p.m_soundingDeep = QColor(45, 50, 52);
    }
    return p;
}

// The limits are tested from shallow to deep and the first match wins. With a safety contour of
// 10, a drval1 of 4 gives very shallow, 7 shallow, 15 medium and 20 deep: a value equal to a limit
// falls on the deeper side.
QColor Palette::depthArea(double drval1, double safetyContour, bool twoShades) const
{
    // Tested before twoShades, so a negative limit gets the intertidal colour in both modes.
    if (drval1 < 0.0) {
        return m_depthIntertidal;
    }
    if (twoShades) {
        return drval1 < safetyContour ? m_depthVeryShallow : m_depthDeep;
    }
    if (drval1 < safetyContour / 2.0) {
        return m_depthVeryShallow;
    }
    if (drval1 < safetyContour) {
        return m_depthShallow;
    }
    if (drval1 < safetyContour * 2.0) {
        return m_depthMedium;
    }
    return m_depthDeep;
}

// forIndex does not touch the colours written out here, so they need their own case for night;
// roles that return a member are already right for the palette.
QColor Palette::role(GeoPicture::Role role) const
{
    switch (role) {
    case GeoPicture::Role::Marker:
        return m_index == 2 ? dim(QColor(255, 120, 0), 0.3) : QColor(255, 120, 0);
    case GeoPicture::Role::Erbl:
    case GeoPicture::Role::Tool:
    case GeoPicture::Role::Edit:
        return m_tool;
    case GeoPicture::Role::Track:
    case GeoPicture::Role::Observation:
        return m_ownShip;
    case GeoPicture::Role::Alert:
    case GeoPicture::Role::Hazard:
    case GeoPicture::Role::DistressTarget:
        return m_red;
    case GeoPicture::Role::EventMark:
    case GeoPicture::Role::Waterpost:
    case GeoPicture::Role::Sar:
        return m_danger;
    case GeoPicture::Role::CellBoundary:
        return m_index == 0 ? QColor(160, 40, 160) : m_danger;
    case GeoPicture::Role::Target:
    case GeoPicture::Role::Rendezvous:
        return m_index == 0 ? QColor(0, 90, 0) : m_green;
    case GeoPicture::Role::RadarOverlay:
        return m_index == 2 ? dim(QColor(200, 200, 0), 0.3) : QColor(200, 200, 0);
    case GeoPicture::Role::Highlight:
        return m_yellow;
    case GeoPicture::Role::Route:
        return m_index == 2 ? dim(QColor(230, 60, 0), 0.4) : QColor(230, 60, 0);
    case GeoPicture::Role::ManualUpdate:
        return m_index == 2 ? dim(QColor(200, 0, 200), 0.4) : QColor(200, 0, 200);
    }
    // Reached only by a role value that has no case above.
    return m_tool;
}

} // namespace platform
