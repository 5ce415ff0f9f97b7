#pragma once

#include <QDateTime>
#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

#include "AppModules.h"
#include "ManualTimeSource.h"
#include "Settings/Settings.h"
#include "SettingsTestEnvironment.h"

namespace ecs_test {

// A settings root started as a run of the application starts it, over a private configuration
// (the configuration root and the share directory below the environment's directory), with
// the other modules' stand-ins and a clock that the test moves.
//
// A test that gives App further modules takes them back in its destructor, after resetting
// `settings`, so the root never outlives what it reaches.
class SettingsRootFixture : public ::testing::Test {
protected:
    explicit SettingsRootFixture(const QDateTime& start) : clock(start)
    {
        paths[4] = env.directory().toStdString() + "root";
        paths[5] = env.directory().toStdString() + "share";
        QDir().mkpath(QString::fromStdString(paths[4]));
    }

    // Starts a new settings root over the files on disk; true when it loaded them.
    bool startSettings()
    {
        settings = std::make_unique<velmora::ecs::settings::Settings>(paths, nullptr, &clock);
        return settings->loadSettings();
    }

    SettingsTestEnvironment env;
    AppModules modules;
    ManualTimeSource clock;
    velmora::application_settings::ApplicationPaths paths;
    std::unique_ptr<velmora::ecs::settings::Settings> settings;
};

} // namespace ecs_test
