#pragma once

#include "store/ui/namedialog.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <functional>

// Runs `answer` on the name window once it is shown modally and active; a window the
// answer left open (a failed check) is cancelled, so the test goes on.
inline void whenNameDialogShown(std::function<void(Dialog *)> answer) {
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        const auto closeLeftOpen = qScopeGuard([dialog] {
            if (dialog->isVisible())
                dialog->reject();
        });
        QVERIFY(QTest::qWaitFor([dialog] { return dialog->isActiveWindow(); }));
        answer(dialog);
    });
}
