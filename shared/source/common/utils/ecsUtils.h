#pragma once

#include <QString>
#include <QStringList>

namespace velmora::ecs::ecsUtils {

// Text form of coordinates as tables and panels show them: 05°30.000'N, 005°30.000'E;
// "N/D" when out of range or not finite.
QString latToStr(double latitude);
QString lonToStr(double longitude);
// Reads exactly the form written above (two or three degree digits, minutes 00.000 to 59.999,
// the minute mark and the hemisphere letter); anything else gives 0. Degrees beyond the pole or
// the antimeridian read as 90 or 180.
double strToLat(const QString& text);
double strToLon(const QString& text);
// The same reading, telling an unreadable text (false, `value` untouched) from a real 0.
bool strToLat(const QString& text, double& value);
bool strToLon(const QString& text, double& value);

// One nautical mile is exactly 1852 m; every pair below is an exact inverse.
constexpr double kMetersPerNauticalMile = 1852.0;
constexpr double kKilometersPerNauticalMile = 1.852;
constexpr double kMetersPerCable = 185.2;

double convertNmToKm(double nm);
double convertKmToNm(double km);
double convertKnToKmH(double knots);
double convertNmToM(double nm);
double convertMetersToNm(double meters);
double convertKabToMeters(double cables);
double convertMetersToKab(double meters);
double convertMetersToFt(double meters);
double convertFeetsToMeters(double feet);
double convertFathomToFeets(double fathoms);
double convertFathomToMeters(double fathoms);
double convertCentimetersToMeters(double centimeters);
double convertCentimetersToFeets(double centimeters);
double convertKmToMeters(double km);
double convertKmToFeets(double km);

// One step each way: [0, 360) for inputs in [-360, 720); [-180, 180] for inputs in [-540, 540].
double normalizeAngle(double angle);
double normalizeAngle180(double angle);

// The integer geographic unit: 1/3,600,000 of a degree.
int degreesToGeoInt(double degrees);
double geoIntToDegrees(int value);

// Volumes mounted at /media or below, less those marked as the console's own media.
QStringList getAvaliableFlashes();
// The same over given volume roots; /media is looked for below the system root.
QStringList getAvaliableFlashes(const QStringList& mountedRoots);
// Whether `root`, a medium chosen from an earlier getAvaliableFlashes(), is still one now. Every
// export asks right before it writes: a medium pulled out since leaves its bare mount directory
// behind on the system disk, where the files would land unseen.
bool isAvailableFlash(const QString& root);
// The same over given volume roots.
bool isAvailableFlash(const QString& root, const QStringList& mountedRoots);

} // namespace velmora::ecs::ecsUtils
