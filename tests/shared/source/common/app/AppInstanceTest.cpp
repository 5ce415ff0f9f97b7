#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <thread>

#include "app/App.h"

using velmora::ecs::App;

// A job still running on another thread after a release may ask for the application first: the
// new instance must still live on the GUI thread, where its components are made as its children.
TEST(AppInstance, AnInstanceFirstAskedForOnAnotherThreadLivesOnTheGuiThread)
{
    App::Release();
    App* made = nullptr;
    std::thread job([&made] { made = App::GetInstance(); });
    job.join();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->thread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(App::GetInstance(), made);
    App::Release();
}
