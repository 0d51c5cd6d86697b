// Reading aloud in the reader: the toolbar's "Baca Nyaring" button and menu, its keys, the pace kept for
// each member, and the rules that stop it (the book returned, another tab chosen).
#include "PdfView.h"
#include "ReadAloud.h"
#include "ReaderPanel.h"
#include "ReaderToolbar.h"
#include "core/MessageBoxes.h"
#include "service/OrveloLib.h"

#include <QAction>
#include <QActionGroup>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QToolButton>

namespace enarvi {
namespace {

QSettings readingSettings()
{
    return QSettings(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                         QStringLiteral("/reading-aloud.ini"),
                     QSettings::IniFormat);
}

} // namespace

QString TReaderPanel::readingPaceKey() const
{
    return QStringLiteral("pace/") + (m_lib->UserId().isEmpty() ? QStringLiteral("-") : m_lib->UserId());
}

void TReaderPanel::installReadAloud()
{
    m_readAloud = new ReadAloud(this);
    ReaderToolbar &bar = *m_toolbar;
    bar.setReadAloudAvailable(m_readAloud->isAvailable(), m_readAloud->unavailableReason());
    connect(bar.readAloudButton, &QToolButton::toggled, this, &TReaderPanel::toggleReadAloud);
    connect(bar.pauseReadingAction, &QAction::triggered, this, &TReaderPanel::pauseOrResumeReading);
    connect(bar.markSentenceAction, &QAction::toggled, m_readAloud, &ReadAloud::setMarking);
    connect(bar.readingPaceGroup, &QActionGroup::triggered, this, [this](QAction *pace) {
        m_readAloud->setRate(pace->data().toDouble());
        QSettings settings = readingSettings();
        settings.setValue(readingPaceKey(), pace->data().toDouble());
    });
    // The member is reading while the book is read to them: the idle return waits.
    connect(m_readAloud, &ReadAloud::sentenceStarted, this, [this] { noteActivity(); });
    connect(m_readAloud, &ReadAloud::stopped, this, [this] {
        const QSignalBlocker quiet(m_toolbar->readAloudButton);
        m_toolbar->readAloudButton->setChecked(false);
    });
    // Found out on first use: from now on the control says what to install (or that the engine did not
    // answer). The member who pressed it is told once, in words a screen reader reads out, not only by a
    // control that greys.
    connect(m_readAloud, &ReadAloud::availabilityChanged, this, [this] {
        m_toolbar->setReadAloudAvailable(m_readAloud->isAvailable(), m_readAloud->unavailableReason());
        if (!m_readAloud->isAvailable()) {
            showBox(BoxKind::Information, m_readAloud->unavailableReason());
        }
    });
    const auto key = [this](const QKeySequence &keys, auto action) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    key(QKeySequence(Qt::Key_F8), [this] {
        if (m_toolbar->readAloudButton->isEnabled()) {
            m_toolbar->readAloudButton->toggle();
        }
    });
    key(QKeySequence(Qt::SHIFT | Qt::Key_F8), [this] { pauseOrResumeReading(); });
}

void TReaderPanel::toggleReadAloud(bool on)
{
    if (!on) {
        m_readAloud->stop();
        return;
    }
    PdfView *view = viewOf(activeSlot());
    if (!view || !m_readAloud->prepareEngine()) {
        const QSignalBlocker quiet(m_toolbar->readAloudButton);
        m_toolbar->readAloudButton->setChecked(false);
        m_toolbar->setReadAloudAvailable(m_readAloud->isAvailable(), m_readAloud->unavailableReason());
        return;
    }
    // The pace this member chose last time.
    const double pace = readingSettings().value(readingPaceKey(), 0.0).toDouble();
    for (QAction *choice : m_toolbar->readingPaceGroup->actions()) {
        choice->setChecked(qFuzzyCompare(choice->data().toDouble() + 2.0, pace + 2.0));
    }
    m_readAloud->setRate(pace);
    m_readAloud->setMarking(m_toolbar->markSentenceAction->isChecked());
    noteActivity();
    m_readAloud->start(*view);
}

void TReaderPanel::pauseOrResumeReading()
{
    if (!m_readAloud->isReading()) {
        return;
    }
    noteActivity();
    if (m_readAloud->isPaused()) {
        m_readAloud->resume();
    } else {
        m_readAloud->pause();
    }
}

} // namespace enarvi
