/*
 * Runs the member registration window: two scroll boxes of personal and account fields, four
 * cascading region lists, and the send button. Region lists load one level at a time through
 * background tasks started by startRegionRequest; RequestTaskTerminated fills a level and then
 * asks for the next level using that level's first entry, until Village is reached or a list comes
 * back empty. Only one task runs at a time, tracked in m_task. A pick made while a task is running
 * is remembered in m_pendingPick and replayed when that task ends. btnKirimClick validates the
 * fields, builds a JSON record and sends it in an "executeRegister" task. closeEvent refuses to
 * close while a task runs and sets RegistrationClosing, which makes the reply that is still on its
 * way be discarded.
 */
#include "UserRegister.h"

#include "AccountPatterns.h"
#include "core/BackgroundTask.h"
#include "core/MessageBoxes.h"
#include "reader/GlyphButton.h"
#include "service/OrveloLib.h"
#include "service/OutsideRequests.h"
#include "service/ServiceReply.h"

#include <QCloseEvent>
#include <QCollator>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace enarvi {
namespace {

// Indexed by Level, like the other per-level arrays; the name identifies the task and is passed on
// in requestFinished.
const char *const kTaskNames[] = {"provinsiRequest", "kotaRequest", "kecamatanRequest", "kelurahanRequest"};

QLabel *label(QWidget *parent, const QString &text, int x, int y)
{
    auto *caption = new QLabel(text, parent);
    caption->setFont(segoeFont(15));
    caption->move(x, y);
    caption->adjustSize();
    return caption;
}

// Names and positions any widget and returns it with its own type, so calls can be chained without
// casts.
template<typename Widget>
Widget *place(Widget *widget, const char *name, int x, int y, int w, int h)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// The mouse wheel anywhere over a scroll box scrolls the box one line per notch, and only that: a notch
// over a drop-down list or the date field never changes its value behind the member's back.
class OneLinePerNotch final : public QObject
{
public:
    explicit OneLinePerNotch(QScrollArea *box)
        : QObject(box)
        , m_box(box)
    {
    }

protected:
    // angleDelta is summed so that small touchpad steps add up to whole notches. Example with
    // DefaultDeltasPerStep = 120: three events of 40 give 40, 80, then 120, which is one notch and
    // a remainder of 0, and the bar moves up by one singleStep. Division truncates toward zero, so
    // -50 gives no notch and the -50 is kept for the next event. Returning true consumes the event
    // in every case, so the control under the mouse never sees it.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel) {
            return false;
        }
        m_delta += static_cast<QWheelEvent *>(event)->angleDelta().y();
        const int notches = m_delta / QWheelEvent::DefaultDeltasPerStep;
        m_delta -= notches * QWheelEvent::DefaultDeltasPerStep;
        QScrollBar *bar = m_box->verticalScrollBar();
        bar->setValue(bar->value() - notches * bar->singleStep());
        return true;
    }

private:
    QScrollArea *m_box;
    int m_delta = 0;
};

// After the box is filled: every control in it hands its wheel to the box.
void scrollOneLinePerNotch(QScrollArea *box)
{
    // One notch scrolls one line of the box's font.
    box->verticalScrollBar()->setSingleStep(box->fontMetrics().lineSpacing());
    auto *filter = new OneLinePerNotch(box);
    box->viewport()->installEventFilter(filter);
    // Only the controls that exist at this moment get the filter; a control added later keeps its
    // own wheel handling.
    for (QWidget *control : box->widget()->findChildren<QWidget *>()) {
        control->installEventFilter(filter);
    }
}

// The content widget gets a fixed height larger than the box, so the box scrolls vertically; it is
// 20 pixels narrower than the box.
QScrollArea *scrollBox(QWidget *parent, const char *name, int x, int y, int w, int h, int contentHeight)
{
    auto *box = new QScrollArea(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(x, y, w, h);
    box->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setFixedSize(w - 20, contentHeight);
    box->setWidget(content);
    return box;
}

} // namespace

TFormRegistrasi::TFormRegistrasi(std::shared_ptr<TOrveloLib> lib, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_lib(std::move(lib))
{
    setObjectName(QStringLiteral("FormRegistrasi"));
    setWindowTitle(QStringLiteral("Registrasi Akun Keanggotaan Anda"));
    setFixedSize(785, 496);
    setFont(segoeFont(15));
    // Replaceable seam for the photo pickers; an empty result leaves the field unchanged.
    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(),
                                            QStringLiteral("JPG File (*.jpg);;PNG File (*.png)"));
    };

    auto *titleBar = place(new QFrame(this), "Panel1", 0, 0, 785, 27);
    titleBar->setStyleSheet(QStringLiteral("background: black;"));
    QToolButton *btnClose = titleBarCloseButton(titleBar, QRect(758, 2, 23, 22), QStringLiteral("Tutup"));
    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);
    auto *heading = new QLabel(QStringLiteral("Registrasi Akun Keanggotaan Anda"), this);
    heading->setFont(segoeFont(17));
    heading->move(16, 48);
    heading->adjustSize();
    const QColor lineColour = palette().color(QPalette::Mid);
    lineShape(this, QStringLiteral("Bevel1"), QRect(0, 91, 785, 2), lineColour);
    lineShape(this, QStringLiteral("Bevel2"), QRect(423, 99, 2, 326), lineColour);

    QWidget *left = scrollBox(this, "ScrollBox1", 16, 99, 401, 326, 600)->widget();
    label(left, QStringLiteral("Nama Lengkap"), 16, 10);
    nameEdit = place(new QLineEdit(left), "edName", 16, 36, 217, 28);
    label(left, QStringLiteral("Jenis Kelamin"), 259, 10);
    maleButton = place(new QRadioButton(QStringLiteral("Pria"), left), "rdPria", 259, 41, 50, 20);
    femaleButton = place(new QRadioButton(QStringLiteral("Wanita"), left), "rdWanita", 310, 41, 70, 20);
    // Pria is checked by default, so genderCode yields "L" until Wanita is chosen.
    maleButton->setChecked(true);
    label(left, QStringLiteral("No. Identitas"), 16, 70);
    identityNumberEdit = place(new QLineEdit(left), "edNoIdent", 17, 96, 217, 28);
    label(left, QStringLiteral("Jenis Identitas"), 256, 70);
    identityKindBox = place(new QComboBox(left), "cmbKTP", 256, 96, 121, 28);
    identityKindBox->addItems(
        {QStringLiteral("KTP"), QStringLiteral("SIM"), QStringLiteral("Kartu Pelajar"), QStringLiteral("Lainnya")});
    label(left, QStringLiteral("Tempat Lahir"), 17, 134);
    birthPlaceEdit = place(new QLineEdit(left), "edKotaLahir", 17, 160, 217, 28);
    label(left, QStringLiteral("Tanggal Lahir"), 256, 135);
    birthDateEdit = place(new QDateEdit(QDate(1990, 1, 1), left), "dateTglLahir", 256, 160, 121, 28);
    birthDateEdit->setCalendarPopup(true);
    label(left, QStringLiteral("Alamat Lengkap"), 17, 199);
    addressEdit = place(new QPlainTextEdit(left), "edAlamat", 17, 225, 360, 94);
    const char *regionNames[] = {"cmbProvinsi", "cmbKota", "cmbKecamatan", "cmbKelurahan"};
    const char *regionCaptions[] = {"Provinsi", "Kota", "Kecamatan", "Kelurahan"};
    const char *busyNames[] = {"Label1", "Label2", "Label3", "Label4"};
    const int labelY[] = {326, 398, 466, 534};
    // Each level gets a caption, a list and a busy label. Village has no handler, because nothing
    // lies below it. activated fires only on a member's own choice, so the setCurrentIndex calls
    // in fillLevel never start a request.
    for (int level = Province; level <= Village; ++level) {
        label(left, QString::fromLatin1(regionCaptions[level]), 17, labelY[level]);
        m_regions[level] = place(new QComboBox(left), regionNames[level], 17, labelY[level] + 26, 361, 28);
        m_busy[level] = new QLabel(QStringLiteral("( Requesting Data... )"), left);
        m_busy[level]->setObjectName(QString::fromLatin1(busyNames[level]));
        m_busy[level]->setFont(segoeFont(11, true));
        m_busy[level]->move(119, labelY[level] + 7);
        m_busy[level]->adjustSize();
        if (level != Village) {
            connect(m_regions[level], &QComboBox::activated, this, [this, level] { regionChosen(Level(level)); });
        }
    }

    QWidget *right = scrollBox(this, "ScrollBox2", 431, 99, 338, 326, 610)->widget();
    const QString emailHint = QStringLiteral("E-mail ini digunakan untuk mengakses akun perpustakaan anda");
    label(right, QStringLiteral("E-mail"), 17, 10)->setToolTip(emailHint);
    emailEdit = place(new QLineEdit(right), "edEmail", 17, 36, 288, 28);
    emailEdit->setToolTip(emailHint);
    label(right, QStringLiteral("No. Telepon/Handphone"), 17, 70);
    phoneEdit = place(new QLineEdit(right), "edTelepon", 17, 96, 288, 28);
    phoneEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), phoneEdit));
    label(right, QStringLiteral("Kata Sandi"), 17, 135);
    passwordEdit = place(new QLineEdit(right), "edPass1", 17, 160, 288, 28);
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setToolTip(QStringLiteral("Kata sandi yang digunakan untuk mengakses perpustakaan ini"));
    label(right, QStringLiteral("Ketik Ulang Kata Sandi"), 18, 199);
    passwordAgainEdit = place(new QLineEdit(right), "edPass2", 17, 225, 288, 28);
    passwordAgainEdit->setEchoMode(QLineEdit::Password);
    passwordAgainEdit->setToolTip(QStringLiteral("Ketik ulang kata sandi anda"));
    label(right, QStringLiteral("Asal Instansi/Sekolah"), 18, 264);
    institutionEdit = place(new QLineEdit(right), "edInstansi", 16, 291, 288, 28);
    label(right, QStringLiteral("Pendidikan Terakhir"), 16, 327);
    educationBox = place(new QComboBox(right), "cmbPendidikan", 17, 353, 288, 28);
    // Three items carry a trailing blank: the service knows them so.
    educationBox->addItems({QStringLiteral("Sekolah Dasar / Sederajat"),
                            QStringLiteral("Sekolah Menengah Pertama / Sederajat"),
                            QStringLiteral("Sekolah Menengah Atas / Sederajat "), QStringLiteral("Diploma 1 "),
                            QStringLiteral("Diploma 2"), QStringLiteral("Diploma 3"), QStringLiteral("Diploma 4"),
                            QStringLiteral("Politeknik"), QStringLiteral("Strata 1 "), QStringLiteral("Strata 2"),
                            QStringLiteral("Strata 3")});
    // Index -1 leaves nothing chosen, so validateInput rejects the form until the member picks an
    // education level.
    educationBox->setCurrentIndex(-1);
    label(right, QStringLiteral("Pekerjaan"), 16, 396);
    occupationBox = place(new QComboBox(right), "cmbPekerjaan", 16, 422, 288, 28);
    label(right, QStringLiteral("Upload Foto Tanda Pengenal"), 16, 466);
    identityPhotoEdit = place(new QLineEdit(right), "edFoto", 16, 492, 250, 28);
    identityPhotoEdit->setReadOnly(true);
    auto *btnFoto = place(new QPushButton(QStringLiteral("..."), right), "btnFoto", 272, 492, 32, 25);
    label(right, QStringLiteral("Foto Profil"), 16, 535);
    profilePhotoEdit = place(new QLineEdit(right), "edFotoProfil", 16, 563, 250, 28);
    profilePhotoEdit->setReadOnly(true);
    auto *btnFotoProfil = place(new QPushButton(QStringLiteral("..."), right), "btnFotoProfil", 272, 563, 32, 25);
    // edit is copied into each lambda, so each button fills its own field.
    for (const auto &[button, edit] :
         {std::pair{btnFoto, identityPhotoEdit}, std::pair{btnFotoProfil, profilePhotoEdit}}) {
        connect(button, &QPushButton::clicked, this, [this, edit = edit] {
            const QString chosen = chooseFile ? chooseFile() : QString();
            if (!chosen.isEmpty()) {
                edit->setText(chosen);
            }
        });
    }

    auto *note =
        new QLabel(QStringLiteral("Data - data yang anda isikan dihalaman ini akan digunakan untuk kepentingan "
                                  "analisa dan laporan data statistik terkait minat baca masyarakat, beserta "
                                  "bidang baca yang diminati oleh sebagian besar pembaca, sehingga kami dapat "
                                  "memberikan layanan yang lebih baik lagi untuk anda."),
                   this);
    note->setFont(segoeFont(10, true));
    note->setWordWrap(true);
    note->setGeometry(16, 433, 385, 55);
    sendButton = place(new QPushButton(QStringLiteral("Kirim Registrasi*"), this), "btnKirim", 645, 449, 124, 32);
    connect(sendButton, &QPushButton::clicked, this, &TFormRegistrasi::btnKirimClick);

    // Runs after both boxes are filled, so every control in them is covered by the wheel filter.
    for (QScrollArea *box : findChildren<QScrollArea *>()) {
        scrollOneLinePerNotch(box);
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

TFormRegistrasi::~TFormRegistrasi() = default;

// Reads "data" then "daftar_pekerjaan" from the client settings and splits on ';' (for example
// "Guru;Petani" gives two entries). A missing object, a field of the wrong kind, or a ReplyError
// gives an empty list.
QStringList TFormRegistrasi::listPekerjaan() const
{
    const Json &settings = m_lib->ClientJson();
    const auto data = settings.is_object() ? settings.find("data") : settings.end();
    if (data == settings.end() || !data->is_object()) {
        return {};
    }
    try {
        return replyText(*data, "daftar_pekerjaan").split(QLatin1Char(';'));
    } catch (const ReplyError &) {
        return {};
    }
}

QString TFormRegistrasi::genderCode() const
{
    // Follows the buttons as they stand, also after an earlier showing.
    return femaleButton->isChecked() ? QStringLiteral("P") : QStringLiteral("L");
}

void TFormRegistrasi::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window system's own shows (a minimised window restored, "show desktop" undone) bring back the
    // form as the member left it; only a show the program asks for starts it afresh.
    if (!event->spontaneous()) {
        FormShow();
    }
}

// Resets the form for a new showing. The Province list is cleared and requested again only when no
// task is running. A request still running from before is left to finish, and because
// RegistrationClosing is now false its reply is read and fills the lists.
void TFormRegistrasi::FormShow()
{
    RegistrationClosing = false;
    m_pendingPick = -1;
    for (int level = City; level <= Village; ++level) {
        m_regions[level]->clear();
        // Lists below Province stay disabled until a request ends and RequestTaskTerminated
        // enables them all.
        m_regions[level]->setEnabled(false);
    }
    setBusyLabelsVisible(false);
    occupationBox->clear();
    occupationBox->addItems(listPekerjaan());
    // Filling a list selects its first entry: the member chooses, as with "Pendidikan".
    occupationBox->setCurrentIndex(-1);
    if (m_task) {
        return;
    }
    m_regions[Province]->clear();
    setBusyLabelsVisible(true);
    startRegionRequest(Province, {});
}

void TFormRegistrasi::setRegionListsEnabled(bool enabled)
{
    for (QComboBox *list : m_regions) {
        list->setEnabled(enabled);
    }
}

void TFormRegistrasi::setBusyLabelsVisible(bool visible)
{
    for (QLabel *busy : m_busy) {
        busy->setVisible(visible);
    }
}

void TFormRegistrasi::startRegionRequest(Level level, const QString &parentId)
{
    struct Outcome
    {
        QMap<QString, QString> names;
        QString error;
    };
    // The worker writes outcome and the finished handler reads it; both hold the shared pointer,
    // so it lives until the later of the two is done.
    auto outcome = std::make_shared<Outcome>();
    const QString name = QString::fromLatin1(kTaskNames[level]);
    auto *task = new BackgroundTask(
        name, {{QStringLiteral("id"), parentId}},
        [lib = m_lib, level, parentId, outcome](const TaskContext &) {
            const Json reply = regionListRequest(*lib, RegionLevel(level), parentId);
            // The list is read from "data" whatever the reply's other members say.
            const auto data = reply.is_object() ? reply.find("data") : reply.end();
            if (data == reply.end() || !data->is_array()) {
                outcome->error = isSuccess(reply) ? QStringLiteral("The region list is missing") : replyMessage(reply);
                return;
            }
            try {
                for (const Json &region : *data) {
                    const QString regionName = replyText(region, "nama");
                    // Lists are looked up by the shown name, so a name appearing twice could not
                    // map to a single id; the whole level is rejected instead.
                    if (outcome->names.contains(regionName)) {
                        outcome->error = QStringLiteral("The region \"%1\" is listed twice").arg(regionName);
                        return;
                    }
                    outcome->names.insert(regionName, replyText(region, "id"));
                }
            } catch (const ReplyError &error) {
                outcome->error = QString::fromUtf8(error.what());
            }
        },
        this);
    connect(task, &BackgroundTask::finished, this, [this, task, name, level, outcome] {
        // Deleted later rather than at once, because the task is the sender of the signal being
        // handled.
        task->deleteLater();
        // A reply that arrives after a close attempt is not read: its list stays empty.
        RequestTaskTerminated(name, level, RegistrationClosing ? QMap<QString, QString>() : outcome->names,
                              RegistrationClosing ? QString() : outcome->error);
    });
    m_task = task;
    task->start();
}

void TFormRegistrasi::RequestTaskTerminated(const QString &name, Level level, const QMap<QString, QString> &names,
                                            const QString &error)
{
    // Cleared first, so a pick or send made during the error box below starts normally.
    m_task = nullptr;
    setBusyLabelsVisible(false);
    if (!error.isEmpty()) {
        showBox(BoxKind::Error,
                (level == Province ? QStringLiteral("Request Error #408: ") : QStringLiteral("Request Error : ")) +
                    error);
    }
    fillLevel(level, names);
    if (names.isEmpty()) {
        // Nothing to choose here: the lists below are empty too, and the chain ends.
        for (int below = level + 1; below <= Village; ++below) {
            m_regions[below]->clear();
        }
    }
    setRegionListsEnabled(true);
    Q_EMIT requestFinished(name);
    // A pick made above this level while its list was on the way: what just arrived belongs to the old
    // parent, and the chain starts again from the pick, so that the record sent is one region's chain.
    const int pick = std::exchange(m_pendingPick, -1);
    // pick < level means the pick was above the list that just arrived. Example: the City list
    // arrives (level City) after the member chose another province (pick Province); cities are
    // then requested for the new province's id, and the list that arrived is soon replaced. A
    // refused close (RegistrationClosing) stops the replay.
    if (pick >= 0 && pick < level && !RegistrationClosing) {
        const QString id = m_maps[pick].value(m_regions[pick]->currentText());
        if (!id.isEmpty()) {
            setRegionListsEnabled(false);
            setBusyLabelsVisible(true);
            startRegionRequest(Level(pick + 1), id);
            return;
        }
    }
    // The chain goes on only from an entry that exists.
    if (level != Village && !names.isEmpty()) {
        // Uses the first entry, the one fillLevel just selected. The lists stay enabled while this
        // request runs, so picks made during it go through the waiting branch of regionChosen.
        startRegionRequest(Level(level + 1), names.value(m_regions[level]->currentText()));
    }
}

void TFormRegistrasi::fillLevel(Level level, const QMap<QString, QString> &names)
{
    // The map is keyed by region name and holds the region id; buildRecord and regionChosen look
    // ids up by the list's current text.
    m_maps[level] = names;
    // Below a refilled level nothing is valid any more until its own list arrives.
    for (int below = level; below <= Village; ++below) {
        if (below > level) {
            m_maps[below].clear();
        }
    }
    QComboBox *list = m_regions[level];
    list->clear();
    // In the order a member reads them (letters before case, as the language sorts), the first one chosen.
    QStringList ordered = names.keys();
    QCollator collator{QLocale(QLocale::Indonesian, QLocale::Indonesia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Numeric mode puts "Kecamatan 2" before "Kecamatan 10", and case-insensitivity puts "aceh"
    // before "Bali", where plain code order would do the reverse. stable_sort keeps the map's key
    // order for names the collator ranks as equal.
    collator.setNumericMode(true);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    list->addItems(ordered);
    list->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

// Reached only through a member's pick on Province, City or District.
void TFormRegistrasi::regionChosen(Level level)
{
    if (m_task) {
        // Remembered before the box: the running request may end while the box is open.
        if (m_task->name() != QLatin1String("executeRegister")) {
            // Only the highest pick, the one with the smallest Level, is kept, because a pick
            // higher up makes everything below it stale. A pick during "executeRegister" is not
            // remembered.
            m_pendingPick = m_pendingPick < 0 ? int(level) : std::min(m_pendingPick, int(level));
        }
        if (level != District) {
            showBox(BoxKind::Information, QStringLiteral("Harap Tunggu..."));
        }
        return;
    }
    // An empty id (the text is not in the map, or the list is empty) starts nothing.
    const QString id = m_maps[level].value(m_regions[level]->currentText());
    if (id.isEmpty()) {
        return;
    }
    setRegionListsEnabled(false);
    setBusyLabelsVisible(true);
    startRegionRequest(Level(level + 1), id);
}

// Checks run in a fixed order and stop at the first failure with one message box; only the address
// and password failures move the focus. Because the match check comes before the empty check on
// the retyped password, an empty retype is reported as a mismatch.
bool TFormRegistrasi::validateInput()
{
    const QString required = QStringLiteral("Semua Kolom Wajib Diisi");
    const auto fail = [](const QString &message, QWidget *focus = nullptr) {
        showBox(BoxKind::Error, message);
        if (focus) {
            focus->setFocus();
        }
        return false;
    };
    for (QLineEdit *edit : {birthPlaceEdit, nameEdit, identityNumberEdit}) {
        if (edit->text().isEmpty()) {
            return fail(required);
        }
    }
    for (QComboBox *list :
         {m_regions[District], m_regions[Village], m_regions[City], identityKindBox, m_regions[Province]}) {
        if (list->currentText().isEmpty()) {
            return fail(required);
        }
    }
    if (addressEdit->toPlainText().isEmpty()) {
        return fail(QStringLiteral("Alamat Wajib Diisi"), addressEdit);
    }
    for (QComboBox *list : {occupationBox, educationBox}) {
        if (list->currentText().isEmpty()) {
            return fail(required);
        }
    }
    if (emailEdit->text().isEmpty()) {
        return fail(required);
    }
    if (!IsValidEmailRegEx(emailEdit->text())) {
        return fail(QStringLiteral("Format E-mail salah"));
    }
    for (QLineEdit *edit : {identityPhotoEdit, profilePhotoEdit, institutionEdit}) {
        if (edit->text().isEmpty()) {
            return fail(required);
        }
    }
    if (passwordEdit->text().isEmpty()) {
        return fail(required);
    }
    if (passwordEdit->text() != passwordAgainEdit->text()) {
        return fail(QStringLiteral("Ketik Ulang kata sandi anda"), passwordAgainEdit);
    }
    if (!validatePassword(passwordEdit->text())) {
        return fail(QStringLiteral("Kata Sandi Minimal 8-Karakter dengan kombinasi huruf angka"), passwordEdit);
    }
    for (QLineEdit *edit : {passwordAgainEdit, phoneEdit}) {
        if (edit->text().isEmpty()) {
            return fail(required);
        }
    }
    return true;
}

QString TFormRegistrasi::buildRecord() const
{
    // Each id is looked up by the name currently shown; a level with no match gives an empty id.
    const auto id = [this](Level level) { return toUtf8(m_maps[level].value(m_regions[level]->currentText())); };
    Json record = Json::object();
    record["id_mitra"] = "645";
    record["username"] = toUtf8(emailEdit->text());
    record["password"] = toUtf8(passwordEdit->text());
    record["nama"] = toUtf8(nameEdit->text());
    record["id_provinsi"] = id(Province);
    record["id_kota"] = id(City);
    record["id_kecamatan"] = id(District);
    record["id_kelurahan"] = id(Village);
    // For example 1 January 1990 becomes "1990-01-01".
    record["tgl_lahir"] = toUtf8(birthDateEdit->date().toString(QStringLiteral("yyyy-MM-dd")));
    record["gender"] = toUtf8(genderCode());
    record["nomor_identitas"] = toUtf8(identityNumberEdit->text());
    record["jenis_identitas"] = toUtf8(identityKindBox->currentText());
    record["pekerjaan"] = toUtf8(occupationBox->currentText());
    record["pendidikan"] = toUtf8(educationBox->currentText());
    record["alamat"] = toUtf8(addressEdit->toPlainText());
    // "kota" carries the city's shown name, alongside its id in "id_kota".
    record["kota"] = toUtf8(m_regions[City]->currentText());
    record["no_telepon"] = toUtf8(phoneEdit->text());
    return fromUtf8(record.dump());
}

void TFormRegistrasi::btnKirimClick()
{
    // Validation comes before the busy check, so input errors are reported even while a region
    // request runs.
    if (!validateInput()) {
        return;
    }
    const QString record = buildRecord();
    if (m_task) {
        showBox(BoxKind::Information, QStringLiteral("Harap Tunggu..."));
        return;
    }
    sendButton->setEnabled(false);
    setRegionListsEnabled(false);
    // The worker writes the reply and the finished handler reads it through the shared pointer.
    // The record and photo paths travel as task parameters and are read back from the context.
    auto reply = std::make_shared<Json>();
    auto *task = new BackgroundTask(
        QStringLiteral("executeRegister"),
        {{QStringLiteral("data"), record},
         {QStringLiteral("identitas"), identityPhotoEdit->text()},
         {QStringLiteral("foto"), profilePhotoEdit->text()}},
        [lib = m_lib, reply](const TaskContext &context) {
            *reply = registrationRequest(*lib, context.param(QStringLiteral("data")).toString(),
                                         context.param(QStringLiteral("identitas")).toString(),
                                         context.param(QStringLiteral("foto")).toString());
        },
        this);
    connect(task, &BackgroundTask::finished, this, [this, task, reply] {
        task->deleteLater();
        registrationDone(*reply);
    });
    m_task = task;
    task->start();
}

void TFormRegistrasi::registrationDone(const Json &reply)
{
    m_task = nullptr;
    sendButton->setEnabled(true);
    // No code at all (no reply, or not a JSON object) is the connection; any code but "200", empty text
    // included, is the service's refusal with its message.
    const auto code = reply.is_object() ? reply.find("code") : reply.end();
    // A missing or null "code" is reported as a connection problem, before isSuccess is consulted.
    if (code == reply.end() || code->is_null()) {
        showBox(BoxKind::Warning, QStringLiteral("Registrasi Gagal, Cek Koneksi Internet anda"));
    } else if (!isSuccess(reply)) {
        showBox(BoxKind::Error, replyMessage(reply));
    } else {
        showBox(BoxKind::Information,
                QStringLiteral("Pendaftaran Berhasil. Silahkan Cek e-mail yang anda masukan untuk diverifikasi"));
        // m_task is already null here, so closeEvent accepts the close and clears the maps.
        close();
    }
    // Emitted on every outcome, after the window has closed on success.
    Q_EMIT requestFinished(QStringLiteral("executeRegister"));
}

void TFormRegistrasi::closeEvent(QCloseEvent *event)
{
    // Set even when the close is refused: the running task's reply is then discarded, its level
    // stays empty, no pending pick is replayed and the chain stops. The member must close again
    // once the task has ended. FormShow resets the flag on the next showing.
    RegistrationClosing = true;
    if (m_task) {
        showBox(BoxKind::Information, m_task->name() == QLatin1String("executeRegister")
                                          ? QStringLiteral("Harap Tunggu... Proses Registrasi Sedang Berjalan")
                                          : QStringLiteral("Harap Tunggu..."));
        event->ignore();
        return;
    }
    for (auto &map : m_maps) {
        map.clear();
    }
    event->accept();
}

} // namespace enarvi
