#pragma once

#include "service/Json.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace enarvi {

class BackgroundTask;
class TOrveloLib;

// Member registration: personal data, the region chain province → city → district → village from the
// service, contact data, password and two photos, checked and sent as one multipart request.
class TFormRegistrasi final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormRegistrasi)

public:
    explicit TFormRegistrasi(std::shared_ptr<TOrveloLib> lib, QWidget *parent = nullptr);
    ~TFormRegistrasi() override;

    // Chooses a photo file; tests answer it instead of a file dialog.
    std::function<QString()> chooseFile;

    bool validateInput();
    QStringList listPekerjaan() const;
    [[nodiscard]] QString genderCode() const;
    [[nodiscard]] bool isBusy() const { return !m_task.isNull(); }

Q_SIGNALS:
    // A region or registration request has been handled (tests wait for it).
    void requestFinished(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    enum Level { Province, City, District, Village };

    void FormShow();
    void startRegionRequest(Level level, const QString &parentId);
    void RequestTaskTerminated(const QString &name, Level level, const QMap<QString, QString> &names,
                               const QString &error);
    void fillLevel(Level level, const QMap<QString, QString> &names);
    void regionChosen(Level level);
    void setRegionListsEnabled(bool enabled);
    void setBusyLabelsVisible(bool visible);
    void btnKirimClick();
    QString buildRecord() const;
    void registrationDone(const Json &reply);

    std::shared_ptr<TOrveloLib> m_lib;
    QPointer<BackgroundTask> m_task;
    bool RegistrationClosing = false;
    // The highest level picked while a region request ran, or -1.
    int m_pendingPick = -1;
    QMap<QString, QString> m_maps[4];

    QLineEdit *nameEdit = nullptr;
    QRadioButton *maleButton = nullptr;
    QRadioButton *femaleButton = nullptr;
    QLineEdit *identityNumberEdit = nullptr;
    QComboBox *identityKindBox = nullptr;
    QLineEdit *birthPlaceEdit = nullptr;
    QDateEdit *birthDateEdit = nullptr;
    QPlainTextEdit *addressEdit = nullptr;
    QComboBox *m_regions[4] = {};
    QLabel *m_busy[4] = {};
    QLineEdit *emailEdit = nullptr;
    QLineEdit *phoneEdit = nullptr;
    QLineEdit *passwordEdit = nullptr;
    QLineEdit *passwordAgainEdit = nullptr;
    QLineEdit *institutionEdit = nullptr;
    QComboBox *educationBox = nullptr;
    QComboBox *occupationBox = nullptr;
    QLineEdit *identityPhotoEdit = nullptr;
    QLineEdit *profilePhotoEdit = nullptr;
    QPushButton *sendButton = nullptr;
};

} // namespace enarvi
