#pragma once

#include "service/Json.h"

#include <QPointer>
#include <QWidget>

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

    // False from the first showing until the version check has ended.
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

    bool m_shownOnce = false;
    std::shared_ptr<TOrveloLib> m_lib;
    QPointer<BackgroundTask> RequestTask;
};

} // namespace enarvi
