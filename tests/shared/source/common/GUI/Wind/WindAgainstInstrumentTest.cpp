/*
 * Replays a recorded plotter log through the wind controller and compares the wind it derives with
 * the wind the instrument worked out itself. Two displays receive the same heading, log speed and
 * relative wind, one showing true wind and the other calculated wind. The instrument's own results
 * are held back from both and used only for the residuals, derived minus instrument. Bounds on
 * mean and median then limit steady bias and typical scatter. The order of the log's lines
 * matters, since a comparison uses whatever heading and speed came last.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

#include "GUI/Wind/WindModelController.h"
#include "GUI/Wind/WindQmlModel.h"
#include "ManualTimeSource.h"
#include "sensors/NmeaLineParser.h"
#include "sensors/SentenceConverter.h"
#include "sensors/SensorRecords.h"

using velmora::ecs::gui::WindModelController;
using velmora::ecs::gui::WindQmlModel;
namespace sd = velmora::sensors;

namespace {

struct Residuals {
    std::vector<double> angle;
    std::vector<double> speed;
    // Keeps the sign, so scatter to both sides cancels and a steady offset remains. An empty list
    // gives NaN, which fails every bound it is compared with.
    static double mean(const std::vector<double>& v)
    {
        double sum = 0;
        for (double x : v) {
            sum += x;
        }
        return v.empty() ? std::nan("") : sum / static_cast<double>(v.size());
    }
    // Takes a copy because it overwrites and sorts the values. A few wild samples hardly move it:
    // for -1, 1 and 9 the mean is 3 but this gives 1. With an even count the middle two are
    // averaged, so 1, 2, 4 and 8 give 3.
    static double medianAbs(std::vector<double> v)
    {
        for (double& x : v) {
            x = std::abs(x);
        }
        std::sort(v.begin(), v.end());
        if (v.empty()) {
            return std::nan("");
        }
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
    }
};

// One console's wind shown as a given type, fed the capture's heading, log speed and relative wind.
struct Display {
    explicit Display(WindQmlModel::WindTypes shown) : type(shown) {}
    void feed(const sd::SensorDataEvent& event)
    {
        controller.sensorDataReceived(event);
        // As the page's choice: a new kind of wind re-chooses the first one on offer.
        controller.displayWindTypeChanged(type);
    }
    // Clock and model come before the controller, which keeps references to both: members are
    // built in this order and destroyed in reverse. Nothing here advances the clock, so the wind
    // does not age during the replay.
    ecs_test::ManualTimeSource clock{QDateTime::fromMSecsSinceEpoch(1534758456000LL, Qt::UTC)};
    WindQmlModel model;
    WindModelController controller{&model, clock};
    WindQmlModel::WindTypes type;
};

TEST(WindAgainstInstrument, DerivedTrueAndCalculatedWindAgreeWithThePlottersOwn)
{
    QFile file(QStringLiteral(ECS_PLOTTER_LOG));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Display trueWind(WindQmlModel::WIND_TRUE);
    Display calculated(WindQmlModel::WIND_THEORETICAL);
    Residuals trueResiduals;
    Residuals calculatedResiduals;
    // The instrument's true wind comes just before the relative wind it goes with.
    bool pendingMwd = false;
    double mwdMagnetic = 0.0;
    double mwdKnots = 0.0;
    while (!file.atEnd()) {
        const std::string text = file.readLine().trimmed().toStdString();
        platform::NmeaLine line;
        // Blank lines, lines starting with # and sentences that fail to parse are passed over. The
        // emptiness test comes first because text[0] is read right after it.
        if (text.empty() || text[0] == '#' || platform::NmeaLineParser::parse(text, line) != platform::LineFault::None) {
            continue;
        }
        if (line.formatter == "MWD") {
            // The heading is HDG, magnetic: so the comparison is with the magnetic direction.
            mwdMagnetic = std::stod(std::string(line.field(2)));
            mwdKnots = std::stod(std::string(line.field(4)));
            // Marks a value waiting for the next relative wind. A second MWD before that simply
            // replaces the first.
            pendingMwd = true;
            continue;
        }
        platform::SentenceConverter::Records records;
        if (platform::SentenceConverter::convert(line, 0, records) != platform::LineFault::None || records.empty()) {
            continue;
        }
        const auto& datum = records.front();
        if (const auto* heading = dynamic_cast<const sd::CompassHeading*>(datum.get())) {
            // Both displays get every heading and log speed, so they differ only in the type of
            // wind shown.
            trueWind.controller.setHeading(heading->heading);
            calculated.controller.setHeading(heading->heading);
        } else if (const auto* log = dynamic_cast<const sd::SpeedTroughWater*>(datum.get())) {
            trueWind.controller.setStw(log->speed);
            calculated.controller.setStw(log->speed);
        } else if (const auto* wind = dynamic_cast<const sd::AnemometerData*>(datum.get())) {
            if (wind->windType == 3) {
                // The instrument's theoretical wind: compared, never fed.
                const QVariantList info = calculated.model.windInfo();
                // The info list stays empty until the wind can be derived, for instance before the
                // first heading, so early samples are left out.
                if (info.size() == 5) {
                    // The remainder takes the short way round: 359 against 2 degrees gives -3, not
                    // 357.
                    calculatedResiduals.angle.push_back(std::remainder(info[1].toDouble() - wind->angle, 360.0));
                    calculatedResiduals.speed.push_back(info[0].toDouble() - wind->speed);
                }
                continue;
            }
            sd::SensorDataEvent event;
            event.dataType = sd::datatype::Anemometer;
            event.data = datum;
            trueWind.feed(event);
            calculated.feed(event);
            const QVariantList info = trueWind.model.windInfo();
            if (pendingMwd && info.size() == 5) {
                trueResiduals.angle.push_back(std::remainder(info[1].toDouble() - mwdMagnetic, 360.0));
                trueResiduals.speed.push_back(info[0].toDouble() - mwdKnots);
            }
            // Cleared after each relative wind, compared or not, so one MWD is never matched with
            // two of them.
            pendingMwd = false;
        }
    }
    // Without enough samples the bounds below would say little, so a log that yields too few fails
    // here first.
    ASSERT_GE(trueResiduals.angle.size(), 100u);
    ASSERT_GE(calculatedResiduals.angle.size(), 100u);
    std::cout << "true wind against MWD (" << trueResiduals.angle.size() << "): mean "
              << Residuals::mean(trueResiduals.angle) << " deg " << Residuals::mean(trueResiduals.speed)
              << " kn, median |residual| " << Residuals::medianAbs(trueResiduals.angle) << " deg "
              << Residuals::medianAbs(trueResiduals.speed) << " kn\n"
              << "calculated wind against MWV T (" << calculatedResiduals.angle.size() << "): mean "
              << Residuals::mean(calculatedResiduals.angle) << " deg " << Residuals::mean(calculatedResiduals.speed)
              << " kn, median |residual| " << Residuals::medianAbs(calculatedResiduals.angle) << " deg "
              << Residuals::medianAbs(calculatedResiduals.speed) << " kn\n";
    for (const Residuals* r : {&trueResiduals, &calculatedResiduals}) {
        EXPECT_LE(std::abs(Residuals::mean(r->angle)), 3.0);
        EXPECT_LE(std::abs(Residuals::mean(r->speed)), 0.5);
        EXPECT_LT(Residuals::medianAbs(r->angle), 8.0);
        EXPECT_LT(Residuals::medianAbs(r->speed), 1.5);
    }
}

} // namespace
