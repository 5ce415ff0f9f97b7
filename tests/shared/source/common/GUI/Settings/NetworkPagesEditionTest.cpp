/*
 * Loads the network settings pages one at a time into a real window, with a stub in place of the
 * GUI root, and checks whether the service privileges button is visible for the edition the stub
 * reports. The pages reach the stub through the context property Gui, so that name and the stub's
 * members are what their QML relies on. Pages of the Lark edition are also saved as images.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <memory>

#include "TestUtils.h"
#include "app/App.h"

namespace {

// The GUI root as the network pages see it: the edition and the service privileges.
class StubRoot : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAdminPrivilegesEnabled READ isAdminPrivilegesEnabled NOTIFY isAdminPrivilegesEnabledChanged)
    Q_PROPERTY(double scaleFactor READ scaleFactor CONSTANT)

public:
    explicit StubRoot(int edition) : m_edition(edition) {}
    // Kept off, so the edition alone decides whether the button shows.
    bool isAdminPrivilegesEnabled() const { return false; }
    double scaleFactor() const { return 1.0; }
    Q_INVOKABLE int getApplicationType() const { return m_edition; }
    Q_INVOKABLE void openWidget(const QString&) {}
    Q_INVOKABLE void setIsAdminPrivilegesEnabled(bool) {}

signals:
    void isAdminPrivilegesEnabledChanged();

private:
    int m_edition;
};

// Searches depth first, the given item included; null when the item is null or nothing below it
// has the name.
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (item == nullptr) {
        return nullptr;
    }
    if (item->objectName() == name) {
        return item;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

struct PageCase {
    const char* page;
    int edition;
    bool buttonShown;
};

} // namespace

TEST(NetworkPagesEdition, TheLarkEditionHasNoPrivilegesButton)
{
    velmora::ecs::App::GetInstance();  // registers the edition type for the pages
    QTemporaryDir shots;
    QString shotDir = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    // Without the variable the images go to a directory that is removed when the test ends.
    if (shotDir.isEmpty()) {
        shotDir = shots.path();
    }
    const std::vector<PageCase> cases{
        {"NetDevicesPage", velmora::ecs::App::Tarne_Lark, false},
        {"NetConnectionsPage", velmora::ecs::App::Tarne_Lark, false},
        {"WifiApPage", velmora::ecs::App::Tarne_Lark, false},
        {"NetDevicesPage", velmora::ecs::App::Tarne_Plover, true},
        {"WifiApPage", velmora::ecs::App::Tarne_Plover, true},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + std::to_string(c.edition));
        // Declared before the view so that it outlives the QML bound to it.
        StubRoot root(c.edition);
        QQuickView view;
        // Set before setSource(), since the page's bindings look up Gui while it loads.
        view.rootContext()->setContextProperty("Gui", &root);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1200, 300);
        view.setSource(QUrl(QStringLiteral("qrc:/common/qml/Settings/NetworkPages/%1.qml").arg(c.page)));
        ASSERT_EQ(view.status(), QQuickView::Ready);
        view.show();
        ASSERT_TRUE(ecs_test::waitUntil([&view] { return view.isExposed(); }));
        QQuickItem* button = findItem(view.rootObject(), "servicePrivilegesButton");
        // The button must exist in both editions; Lark only hides it.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isVisible(), c.buttonShown);
        if (c.edition == velmora::ecs::App::Tarne_Lark) {
            EXPECT_TRUE(view.grabWindow().save(
                QDir(shotDir).filePath(QStringLiteral("lark_%1.png").arg(QString::fromLatin1(c.page)))));
        }
    }
}

#include "NetworkPagesEditionTest.moc"
