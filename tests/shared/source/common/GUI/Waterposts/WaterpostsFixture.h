#pragma once

#include <QDateTime>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Waterposts/WaterpostController.h"
#include "GUI/Waterposts/waterpostsmodel.h"
#include "ManualTimeSource.h"
#include "RouterSubscriber.h"
#include "StartedApplication.h"
#include "app/App.h"
#include "waterlevel/WaterLevelStandIn.h"

namespace ecs_test {

// The started console with the water-level posts made by the GUI root before its main window
// loads (the console itself makes none), the water-level source answering on the dispatcher,
// and clocks the test moves: the model's refresh timer and the source's readings.
class WaterpostsConsole {
public:
    // A December day of 2026, in seconds.
    static constexpr int64_t kSourceNow = 1797000000;

    WaterpostsConsole()
        : time(QDateTime::fromSecsSinceEpoch(kSourceNow)),
          source(app.dispatcher, app.root.path() + "/waterlevel-account.json")
    {
        sourceNow.store(kSourceNow);
        source.setClock([this] { return sourceNow.load(); });
        source.setAccount(kAddress, kLogin, kPassword);
        // The module's router hears the dispatcher, as the plug-in's does.
        app.dispatcher->subscribe(subscriber, 0);
        velmora::ecs::App::setComponentCreationCheck([this](const char* name) {
            // The first component is made after the GUI root and before its window loads.
            if (std::strcmp(name, "Routes") == 0) {
                created = velmora::ecs::App::GetInstance()->GetGui()->createWaterpostsModels(&time);
            }
            return true;
        });
        velmora::ecs::gui::GuiBase::setModelInitialisationObserver(
            [this](const char* className) { initialised << QString::fromLatin1(className); });
        app.start();
        velmora::ecs::gui::GuiBase::setModelInitialisationObserver({});
        velmora::ecs::App::setComponentCreationCheck({});
        askedForTheAccount = app.dispatcher->waitForSent(2, 30000);
    }
    ~WaterpostsConsole()
    {
        // The models and their timers go with the application, before the clock.
        velmora::ecs::App::Release();
        waitUntil([] { return false; }, 200);
    }

    static velmora::ecs::gui::GuiBase* gui() { return velmora::ecs::App::GetInstance()->GetGui(); }
    static velmora::ecs::gui::WaterpostsModel* model() { return gui()->m_waterpostsModel; }
    static velmora::ecs::gui::WaterpostController* controller() { return gui()->m_waterpostController; }

    // Connects as the user with the account's credentials and waits for the posts.
    bool connect()
    {
        model()->setAddress(kAddress);
        model()->setLogin(kLogin);
        model()->setPassword(kPassword);
        model()->connectDataSource();
        return waitUntil([] { return model()->waterpostsConnect() && model()->postsList().size() == 3 &&
                                     !model()->isWaterPostConnectionRunning(); });
    }
    // Back to a disconnected model with no selection or activation.
    bool reset()
    {
        if (model()->waterpostsConnect()) {
            model()->disconnectDataSource();
            if (!waitUntil([] { return !model()->isWaterPostConnectionRunning(); })) {
                return false;
            }
        }
        model()->postSelected(-1);
        model()->setActivatedIndex(-1);
        model()->setActivatedPostName(QString());
        model()->setActivatedPostAlt(0.0);
        model()->showWaterposts(false);
        return app.dispatcher->flush() && settle() && !model()->waterpostsConnect() &&
               !model()->isWaterPostConnectionRunning();
    }
    // Waits until everything the source sent so far has reached the model: a credentials
    // answer sent after them arrives last.
    bool settle()
    {
        const QString marker = QStringLiteral("settle-%1").arg(++m_settles);
        app.dispatcher->inject(6, Credentials{model()->address(), marker, model()->password()});
        return waitUntil([&marker] { return model()->login() == marker; });
    }

    static inline const QString kAddress = QStringLiteral("tide.tarnvik.test");
    static inline const QString kLogin = QStringLiteral("mate-on-watch");
    static inline const QString kPassword = QStringLiteral("Gr33n-Fl4sh!");

    StartedApplication app;
    ManualTimeSource time;
    platform::WaterLevelStandIn source;
    std::atomic<int64_t> sourceNow{0};
    std::shared_ptr<RouterSubscriber> subscriber = std::make_shared<RouterSubscriber>();
    bool created = false;
    // The models the root initialised, in order.
    QStringList initialised;
    bool askedForTheAccount = false;

private:
    int m_settles = 0;
};

} // namespace ecs_test
