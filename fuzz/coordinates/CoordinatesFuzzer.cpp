// Every text read as a latitude or a longitude gives a value within range (or the unreadable
// 0), never out of it; and every value the writer writes is read back to within its precision.
#include <QCoreApplication>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "utils/ecsUtils.h"

namespace {

using namespace velmora::ecs::ecsUtils;

void require(bool condition, const char* what, double value, const QString& text)
{
    if (!condition) {
        std::fprintf(stderr, "%s: %.17g from \"%s\"\n", what, value, text.toUtf8().constData());
        std::abort();
    }
}

void checkRead(double value, double limit, const QString& text)
{
    require(std::isnan(value) || std::fabs(value) <= limit, "read out of range", value, text);
}

// A written value is read back within the written precision: the value is floored to 0.00001
// degree and its minutes rounded to three decimals.
void checkRoundTrip(double value, double limit, QString (*write)(double), double (*read)(const QString&))
{
    const QString text = write(value);
    if (text == QCoreApplication::translate("QObject", "N/D")) {
        require(!std::isfinite(value) || std::fabs(value) > limit, "N/D for a value in range", value, text);
        return;
    }
    // Flooring may bring a value a step above the limit onto it.
    require(std::isfinite(value) && std::fabs(value) <= limit + 0.00001, "text for a value out of range", value, text);
    const double back = read(text);
    require(std::fabs(back - value) <= 0.002 / 60.0, "round trip drifts", back, text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    checkRead(strToLat(text), 90.0, text);
    checkRead(strToLon(text), 180.0, text);
    if (size >= sizeof(double)) {
        double value = 0.0;
        std::memcpy(&value, data, sizeof value);
        checkRoundTrip(value, 90.0, latToStr, strToLat);
        checkRoundTrip(value, 180.0, lonToStr, strToLon);
    }
    return 0;
}
