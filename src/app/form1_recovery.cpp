#include "app/form1.h"

#include "app/messages.h"
#include "store/recoverycopies.h"
#include "store/recoverywriter.h"
#include "store/ui/recoverydialog.h"
#include "store/ui/storetree.h"
#include "tabs/ui/documenttabs.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <memory>

// Unsaved edits kept against a crash: the copy of the open note's unsaved text, the offer of
// the copies a crashed run left behind (at start-up and from the "Документ" menu).

void Form1::setupRecovery() {
    m_recoveryWriter = new RecoveryWriter(TXT()->document(), this);
    m_document.setRecoveryWriter(m_recoveryWriter);
    // A released toggle drops the edits on purpose: their copy goes with them. The toggle is
    // the tab shown's, and so is the writer.
    connect(tool_SaveOrNot(), &QAction::toggled, this, [this](bool on) {
        if (m_recoveryWriter)
            m_recoveryWriter->setEnabled(on);
    });
    reportCopyFailures();

    m.mnuDocc->addSeparator();
    m.mnuRecoverUnsaved = m.mnuDocc->addAction(QStringLiteral("Восстановить несохранённое…"));
    m.mnuRecoverUnsaved->setObjectName(QStringLiteral("mnuRecoverUnsaved"));
    connect(m.mnuRecoverUnsaved, &QAction::triggered, this, [this] { mnuRecoverUnsaved_Click(); });
    // Offered while copies of an earlier run remain.
    connect(m.mnuDocc, &QMenu::aboutToShow, this,
            [this] { m.mnuRecoverUnsaved->setEnabled(HasRecoveryCopies(ownCopyIds())); });
}

void Form1::reportCopyFailures() {
    // A copy that cannot be written (a full disk) leaves the edits unprotected: the user hears
    // of it once, and the status bar says so until a copy is written again or the edits are
    // saved. The copy is tried again at every pause in typing, so a message per failure would
    // come every few seconds.
    m_copyNotice = new QLabel(statusBar());
    m_copyNotice->setObjectName(QStringLiteral("RecoveryCopyNotice"));
    m_copyNotice->setAccessibleName(QStringLiteral("Резервная копия правок"));
    m_copyNotice->hide();
    statusBar()->addWidget(m_copyNotice);
    watchRecoveryCopies(m_recoveryWriter, TXT()->document());
}

void Form1::watchRecoveryCopies(RecoveryWriter *writer, QTextDocument *doc) {
    const auto clear = [this] {
        m_copyFailureReported = false;
        m_copyNotice->hide();
    };
    connect(writer, &RecoveryWriter::copyWritten, m_copyNotice, clear);
    connect(doc, &QTextDocument::modificationChanged, m_copyNotice, [clear](bool modified) {
        if (!modified)
            clear();
    });
    connect(writer, &RecoveryWriter::copyFailed, this, [this](const QString &reason) {
        m_copyNotice->setText(QStringLiteral("Резервная копия правок не записана: ") + reason);
        m_copyNotice->setToolTip(m_copyNotice->text());
        m_copyNotice->show();
        if (m_copyFailureReported)
            return;
        m_copyFailureReported = true;
        ShowMessage(this, QMessageBox::Warning,
                    QStringLiteral("Не удалось записать резервную копию несохранённых "
                                   "правок: %1.\nПока документ не сохранён, правки не "
                                   "защищены от сбоя.")
                        .arg(reason));
    });
}

QStringList Form1::ownCopyIds() const {
    QStringList ids = m_tabs->copyIds();
    if (m_recoveryWriter && !m_recoveryWriter->copyId().isEmpty())
        ids.append(m_recoveryWriter->copyId());
    return ids;
}

void Form1::checkRecoveryCopies() {
    // Copies on disk at start-up were left by a run that did not end normally (a normal end
    // saves the edits or drops them on purpose, and their copy with them). The window opens
    // once the start-up is over.
    if (HasRecoveryCopies())
        QTimer::singleShot(0, this, [this] { offerRecoveryCopies(); });

    // Tests of a crash type into the real program through this: the text goes to the editor
    // as key presses once the start-up is over.
    const QString typed = qEnvironmentVariable("QUILLO_TEST_TYPE");
    // A form feed goes to the next tab instead.
    const auto press = [this](QChar c) {
        if (c == QLatin1Char('\f')) {
            m_tabs->next();
            return;
        }
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(TXT(), &key);
    };
    // With QUILLO_TEST_TYPE_EVERY, one character every so many milliseconds, each told on the
    // standard output as the count typed so far.
    const int every = qEnvironmentVariableIntValue("QUILLO_TEST_TYPE_EVERY");
    if (!typed.isEmpty() && every > 0) {
        auto *typist = new QTimer(this);
        auto count = std::make_shared<qsizetype>(0);
        connect(typist, &QTimer::timeout, this, [typist, typed, press, count] {
            press(typed.at((*count)++));
            std::printf("%lld\n", static_cast<long long>(*count));
            std::fflush(stdout);
            if (*count == typed.size())
                typist->stop();
        });
        typist->start(every);
    } else if (!typed.isEmpty()) {
        QTimer::singleShot(0, this, [typed, press] {
            for (const QChar c : typed)
                press(c);
        });
    }
}

void Form1::mnuRecoverUnsaved_Click() {
    // The open note's own edits go to its file first, so what the window writes into a note
    // is never overwritten by the editor afterwards.
    SaveCurrentDocument();
    offerRecoveryCopies();
}

void Form1::offerRecoveryCopies() {
    const QList<RecoveryCopy> copies = ListRecoveryCopies(ownCopyIds());
    if (copies.isEmpty())
        return;
    RecoveryDialog dialog(copies, this);
    dialog.setQuestion([](QWidget *parent, const QString &text) {
        return ShowMessage(parent, QMessageBox::Question, text,
                           QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    });
    dialog.setReport([](QWidget *parent, const QString &text) {
        ShowMessage(parent, QMessageBox::Critical, text);
    });
    connect(&dialog, &RecoveryDialog::noteRestored, this,
            [this](const QString &note, const QString &keptAs) {
                if (!keptAs.isEmpty())
                    m_tree->addDocument(keptAs);
                if (!m_tree->node(note))
                    m_tree->addDocument(note);
                // The editor shows the restored text, unless it holds edits of its own (a save
                // that failed), which then go into a conflict copy at their next save.
                if (note == m_document.path() && !TXT()->document()->isModified())
                    LoadFileNow(note, true);
                else
                    m_tabs->noteChangedOnDisk(note);
            });
    connect(&dialog, &RecoveryDialog::noteAdded, this,
            [this](const QString &path) { m_tree->addDocument(path); });
    dialog.exec();
}
