#pragma once

#include "service/Json.h"

#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>

namespace enarvi {

class BackgroundTask;
class TOrveloLib;

// The start-up window: shows the logo while the version check runs, and owns the one service client.
class TFormSplash final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormSplash)

public:
    explicit TFormSplash(QWidget *parent = nullptr);
    ~TFormSplash() override;

    // The program-wide service client; exists from the first showing on. Workers that are still running
    // share it, so it outlives them.
    [[nodiscard]] std::shared_ptr<TOrveloLib> orveloLib() const { return m_lib; }

    // False from the first showing until the version check has ended and the data folder is ready.
    bool completed = true;
    // Set when the service refused this version or could not be asked: the program must end.
    bool terminateRequested = false;
    QString UpdateUrl;
    bool UpdateAccepted = false;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void onVersionMessage(int id, const QVariant &value);
    void onVersionCheckEnded();
    void startDataFolder();
    void onDataFolderEnded(const QString &failure);
    void showInTurn(std::function<void()> box);

    bool m_shownOnce = false;
    bool m_versionCheckEnded = false;
    bool m_dataFolderEnded = false;
    // The version check and the data folder each may need a box: one asked for while the other is up
    // waits for it instead of stacking on it.
    bool m_boxOpen = false;
    std::deque<std::function<void()>> m_waitingBoxes;
    std::shared_ptr<TOrveloLib> m_lib;
    QPointer<BackgroundTask> RequestTask;
    QPointer<BackgroundTask> m_folderTask;
};

} // namespace enarvi
