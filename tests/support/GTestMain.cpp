#include <QApplication>

#include <gtest/gtest.h>

// One QApplication for the whole run, so tests can use timers, queued signals and QML.
int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
