#pragma once

#include <QMessageLogContext>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace ecs_test {

// Every QML or script warning that Qt prints while the recorder is installed, so that a window
// test fails on a page that warns. Warnings still reach the handler installed before.
class QmlWarnings {
public:
    static void install() { state().previous = qInstallMessageHandler(&QmlWarnings::record); }
    static void remove() { qInstallMessageHandler(state().previous); }
    // The warnings recorded since the last call.
    static QStringList take()
    {
        QMutexLocker lock(&state().mutex);
        QStringList warnings = state().warnings;
        state().warnings.clear();
        return warnings;
    }

private:
    struct State {
        QMutex mutex;
        QStringList warnings;
        QtMessageHandler previous = nullptr;
    };
    static State& state()
    {
        static State instance;
        return instance;
    }
    static bool isQmlWarning(const QMessageLogContext& context, const QString& message)
    {
        const QString category = QString::fromLatin1(context.category != nullptr ? context.category : "");
        return category.startsWith("qml") || category.startsWith("js") || message.contains("qrc:/") ||
               message.contains(".qml") || message.startsWith("QML ") || message.contains("ReferenceError") ||
               message.contains("TypeError");
    }
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && isQmlWarning(context, message)) {
            QMutexLocker lock(&state().mutex);
            state().warnings << message;
        }
        if (state().previous != nullptr) {
            state().previous(type, context, message);
        }
    }
};

} // namespace ecs_test
