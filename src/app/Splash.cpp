/*
 * Runs two start-up jobs side by side: the service version check and the rebuild of the data
 * folder. It reports through `completed` once both have ended. Each job is a BackgroundTask whose
 * finished signal sets its own ended flag, and whichever job ends second sets `completed`. The
 * version worker only posts messages; their boxes, like a folder failure box, go through
 * showInTurn so that only one is open at a time. The destructor stops the check, waits for the
 * folder job and then removes the data folder.
 */
#include "Splash.h"

#include "VersionCheck.h"
#include "core/BackgroundTask.h"
#include "core/MessageBoxes.h"
#include "core/StartupTrace.h"
#include "service/OrveloLib.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

namespace enarvi {

TFormSplash::TFormSplash(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormSplash"));
    setAutoFillBackground(true);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(silver);
    resize(653, 403);

    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setFixedSize(350, 350);
    logo->setScaledContents(true);
    logo->setPixmap(QPixmap(QStringLiteral(":/logo")));
    auto *layout = new QGridLayout(this);
    layout->addWidget(logo, 0, 0, Qt::AlignCenter);
}

TFormSplash::~TFormSplash()
{
    if (RequestTask) {
        RequestTask->terminate();
    }
    // The folder is being written: removing it under the worker would leave the rest behind.
    if (m_folderTask) {
        m_folderTask->waitFor();
    }
    // A request still running elsewhere keeps the client alive, but the data folder goes now.
    if (m_lib) {
        m_lib->removeDataFolder();
    }
}

void TFormSplash::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A splash that is hidden and shown again keeps its first run, so the jobs start only once.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TFormSplash::FormShow()
{
    completed = false;
    m_versionCheckEnded = false;
    m_dataFolderEnded = false;
    traceStartup("splash shown");
    // The folder is not prepared while the client is built; startDataFolder does that on a worker
    // so the main thread stays free.
    m_lib = std::make_shared<TOrveloLib>(TOrveloLib::Options{.prepareDataFolder = false});
    startDataFolder();
    traceStartup("service client ready, data folder under way");
    // The worker holds its own reference, so the client stays alive if the splash is destroyed
    // while the check still runs.
    std::shared_ptr<const TOrveloLib> lib = m_lib;

    // The worker decides on its own thread and only talks through messages; the values it leaves for
    // the main window are written here, on the main thread, when the messages arrive.
    auto *task = new BackgroundTask(
        QStringLiteral("RequestTask"), {},
        [lib](const TaskContext &context) {
            const VersionDecision decision = decideVersion(lib->checkAppVersionRequest());
            // Run posts nothing: only finished fires, and `completed` follows from the ended
            // flags.
            switch (decision.action) {
            case VersionDecision::Action::Run:
                break;
            case VersionDecision::Action::OfferUpdate:
                context.postMessage(kMessageOfferUpdate, QStringList{decision.text, decision.url});
                break;
            case VersionDecision::Action::Refuse:
                context.postMessage(kMessageRefused, decision.text);
                break;
            }
        },
        this);
    connect(task, &BackgroundTask::message, this, &TFormSplash::onVersionMessage);
    connect(task, &BackgroundTask::finished, this, &TFormSplash::onVersionCheckEnded);
    RequestTask = task;
    task->start();
    traceStartup("version check started");
}

// The page assets are unpacked on a worker while the engine starts on the main thread; start-up waits
// for them with the version check, before any page is loaded.
void TFormSplash::startDataFolder()
{
    m_lib->expectDataFolder();
    auto *task = new BackgroundTask(
        QStringLiteral("DataFolderTask"), {},
        [lib = std::shared_ptr<const TOrveloLib>(m_lib)](const TaskContext &context) {
            context.setResult(lib->rebuildDataFolder());
        },
        this);
    // An empty result string means the folder was built; any text is the failure to show.
    connect(task, &BackgroundTask::finished, this, [this, task] { onDataFolderEnded(task->result().toString()); });
    m_folderTask = task;
    task->start();
}

void TFormSplash::onDataFolderEnded(const QString &failure)
{
    traceStartup("data folder ready");
    if (m_folderTask) {
        m_folderTask->deleteLater();
    }
    m_folderTask = nullptr;
    if (!failure.isEmpty()) {
        showInTurn([failure] { showBox(BoxKind::Error, failure); });
    }
    m_dataFolderEnded = true;
    // This is true only when both jobs have ended. If the folder ends first, `completed` stays
    // false until onVersionCheckEnded sets it from m_dataFolderEnded.
    completed = m_versionCheckEnded;
}

void TFormSplash::showInTurn(std::function<void()> box)
{
    m_waitingBoxes.push_back(std::move(box));
    // A box asked for while an earlier one is still being shown is only queued. The outermost call
    // shows the queued boxes one after another, in the order they arrived.
    if (m_boxOpen) {
        return;
    }
    m_boxOpen = true;
    while (!m_waitingBoxes.empty()) {
        const std::function<void()> next = std::move(m_waitingBoxes.front());
        m_waitingBoxes.pop_front();
        next();
    }
    m_boxOpen = false;
}

void TFormSplash::onVersionMessage(int id, const QVariant &value)
{
    showInTurn([this, id, value] {
        // Reset first, so a refusal or any other message leaves no earlier acceptance standing.
        UpdateAccepted = false;
        if (id == kMessageRefused) {
            showBox(BoxKind::Warning, value.toString());
            terminateRequested = true;
        } else if (id == kMessageOfferUpdate) {
            const QStringList offer = value.toStringList();
            UpdateUrl = offer.value(1);
            // Any answer other than Ok leaves the update declined.
            UpdateAccepted = showBox(BoxKind::Confirmation, offer.value(0), BoxButtons::OkCancel) == BoxAnswer::Ok;
        }
    });
}

void TFormSplash::onVersionCheckEnded()
{
    traceStartup("version check ended");
    if (RequestTask) {
        RequestTask->deleteLater();
    }
    RequestTask = nullptr;
    m_versionCheckEnded = true;
    completed = m_dataFolderEnded;
}

void TFormSplash::closeEvent(QCloseEvent *event)
{
    if (RequestTask) {
        // Closing stops only the version check; the data folder job keeps running and is waited
        // for in the destructor.
        RequestTask->terminate();
        RequestTask->deleteLater();
        RequestTask = nullptr;
    }
    event->accept();
}

} // namespace enarvi
