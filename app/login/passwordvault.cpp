/*
 * Seals remembered passwords with libsodium's secretbox under a per-user key and opens them again,
 * and still decodes older six-bit values that carry no tag. The key comes from a KeyStore. The
 * user store asks the desktop keyring through libsecret, when built with it, on a worker thread
 * that is cancelled after two seconds, and otherwise uses a base64 key file. Only protect may
 * create and store a fresh random key. reveal never does, so a lost key leaves stored values
 * unreadable instead of replacing the key.
 */
#include "app/login/passwordvault.h"

#include "core/codec/sixbit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sodium.h>

#ifdef B2B_HAVE_LIBSECRET
#include <chrono>
#include <future>
#include <libsecret/secret.h>
#include <thread>
#endif

namespace b2b::login {

namespace {

// Every key read, written or created must have exactly this length.
constexpr qsizetype kKeySize = crypto_secretbox_KEYBYTES;

bool sodiumReady()
{
    // A static local, so sodium_init runs once; a failure is kept, and every later key request
    // then gives no key.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<QByteArray> keyFromText(const QByteArray &text)
{
    // Trimming drops a trailing newline; strict decoding rejects any stray character, and a wrong
    // length makes a damaged key count as missing.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kKeySize)
        return std::nullopt;
    return decoded.decoded;
}

// Plain text that should not linger in freed memory.
void wipe(QByteArray &bytes)
{
    // sodium_memzero clears the bytes in a way the compiler will not drop as a dead store.
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), size_t(bytes.size()));
}

#ifdef B2B_HAVE_LIBSECRET

const SecretSchema *keySchema()
{
    // Lookup and store both match on the single "purpose" attribute; the entry with a null name
    // ends the list.
    static const SecretSchema schema = {
        .name = "com.veloraoto.b2b.RememberedPasswordKey",
        .flags = SECRET_SCHEMA_NONE,
        .attributes = {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING},
                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        .reserved = 0,
        .reserved1 = nullptr,
        .reserved2 = nullptr,
        .reserved3 = nullptr,
        .reserved4 = nullptr,
        .reserved5 = nullptr,
        .reserved6 = nullptr,
        .reserved7 = nullptr,
    };
    return &schema;
}

constexpr const char *kPurpose = "remembered-password";

// answered with no key means the keyring replied but holds none; storeKeyringKey uses answered
// alone as its success.
struct KeyringAnswer {
    bool answered = false; // the keyring service replied (with or without a key)
    std::optional<QByteArray> key;
};

// A keyring that is locked behind a prompt or a session bus that hangs must
// not freeze the login dialog: the call runs aside and is cancelled after a
// short wait. Without a session bus there is no keyring to ask.
template <typename Work> KeyringAnswer askKeyring(Work work)
{
    // The default answer (not answered, no key) sends callers to the key file.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return {};
    GCancellable *cancellable = g_cancellable_new();
    // The lambda refers to this frame's work and cancellable; the join below keeps both alive
    // until the worker ends.
    std::packaged_task<KeyringAnswer()> task([&] { return work(cancellable); });
    std::future<KeyringAnswer> answer = task.get_future();
    std::thread worker(std::move(task));
    // Cancelling only asks the call to stop; join still waits for it to return.
    if (answer.wait_for(std::chrono::seconds(2)) != std::future_status::ready)
        g_cancellable_cancel(cancellable);
    worker.join();
    // Released only after the join, since the worker uses it until then.
    g_object_unref(cancellable);
    return answer.get();
}

KeyringAnswer lookUpKeyringKey()
{
    return askKeyring([](GCancellable *cancellable) {
        GError *error = nullptr;
        // Gives null without an error when no item matches.
        gchar *secret = secret_password_lookup_sync(keySchema(), cancellable, &error, "purpose",
                                                    kPurpose, nullptr);
        if (error) {
            g_error_free(error);
            return KeyringAnswer{};
        }
        // Answered even when no secret is found; a secret that is not base64 of a full key leaves
        // key empty.
        KeyringAnswer result{true, std::nullopt};
        if (secret) {
            result.key = keyFromText(QByteArray(secret));
            secret_password_free(secret);
        }
        return result;
    });
}

bool storeKeyringKey(const QByteArray &key)
{
    // The keyring holds text, so the key is stored as base64, as in the key file.
    const QByteArray text = key.toBase64();
    return askKeyring([&text](GCancellable *cancellable) {
               GError *error = nullptr;
               const gboolean stored = secret_password_store_sync(
                   keySchema(), SECRET_COLLECTION_DEFAULT, "Velora Oto B2B", text.constData(),
                   cancellable, &error, "purpose", kPurpose, nullptr);
               if (error)
                   g_error_free(error);
               // A failed or cancelled store gives false, and the caller then writes the key file.
               return KeyringAnswer{stored != FALSE, std::nullopt};
           })
        .answered;
}

#endif

class UserKeyStore final : public KeyStore {
public:
    explicit UserKeyStore(const QString &keyFile)
        : m_file(keyFile)
    {}

    std::optional<QByteArray> readKey() override
    {
#ifdef B2B_HAVE_LIBSECRET
        // With no keyring key (no bus, timeout, no entry), the file is read, so a key written
        // there earlier still works.
        if (const KeyringAnswer answer = lookUpKeyringKey(); answer.key)
            return answer.key;
#endif
        return m_file.readKey();
    }

    bool writeKey(const QByteArray &key) override
    {
#ifdef B2B_HAVE_LIBSECRET
        if (storeKeyringKey(key))
            return true;
#endif
        return m_file.writeKey(key);
    }

private:
    FileKeyStore m_file;
};

} // namespace

FileKeyStore::FileKeyStore(QString path)
    : m_path(std::move(path))
{}

std::optional<QByteArray> FileKeyStore::readKey()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return keyFromText(file.readAll());
}

bool FileKeyStore::writeKey(const QByteArray &key)
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    // Created afresh so the owner-only mode applies from the first byte.
    QFile::remove(m_path);
    QFile file(m_path);
    // NewOnly fails if the file is still there, for instance when the removal failed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const QByteArray text = key.toBase64();
    // A short write or failed flush gives false.
    return file.write(text) == text.size() && file.flush();
}

std::unique_ptr<KeyStore> userKeyStore()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return std::make_unique<UserKeyStore>(QDir(folder).filePath(QStringLiteral("remember.key")));
}

PasswordVault::PasswordVault(KeyStore &keys)
    : m_keys(keys)
{}

QString PasswordVault::protectedTag()
{
    return QStringLiteral("=sb1=");
}

std::optional<QByteArray> PasswordVault::key(bool createWhenMissing)
{
    // Without libsodium, no key is read or made, so nothing can be sealed or opened.
    if (!sodiumReady())
        return std::nullopt;
    if (auto existing = m_keys.readKey())
        return existing;
    if (!createWhenMissing)
        return std::nullopt;
    // For example, fresh holds 32 random bytes; the key is only returned once the store has kept
    // it.
    QByteArray fresh(kKeySize, Qt::Uninitialized);
    randombytes_buf(fresh.data(), size_t(fresh.size()));
    // A key that cannot be kept is not used, because a password sealed with it could not be
    // revealed after a restart.
    if (!m_keys.writeKey(fresh))
        return std::nullopt;
    return fresh;
}

std::optional<QString> PasswordVault::protect(const QString &password)
{
    const std::optional<QByteArray> secretKey = key(true);
    if (!secretKey)
        return std::nullopt;
    QByteArray plain = password.toUtf8();
    // Layout: nonce, then MAC and ciphertext; a three-byte password gives 24 + 16 + 3 = 43 bytes,
    // or 60 base64 characters after the tag.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(),
                      Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    // A new random nonce for each call, so the same password seals differently every time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          size_t(plain.size()), nonce,
                          reinterpret_cast<const unsigned char *>(secretKey->constData()));
    wipe(plain);
    return protectedTag() + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> PasswordVault::reveal(const QString &stored)
{
    // No leading '=' means six-bit text, decoded with no key at all.
    if (!stored.startsWith(u'='))
        return codec::SixBitDecode(stored);
    // Starts with '=' but is not this tag: an unknown form, so no password.
    if (!stored.startsWith(protectedTag()))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(protectedTag().size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Shorter than nonce plus MAC cannot be a sealed value; an empty password seals to exactly 40
    // bytes.
    if (!decoded || decoded.decoded.size() < overhead)
        return std::nullopt;
    // Never creates a key here, since a fresh key could not open a value sealed under an earlier
    // one.
    const std::optional<QByteArray> secretKey = key(false);
    if (!secretKey)
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(decoded.decoded.constData());
    QByteArray plain(decoded.decoded.size() - overhead, Qt::Uninitialized);
    // The length covers the MAC and ciphertext; a wrong key or an altered value fails the check
    // and gives no password.
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
            size_t(decoded.decoded.size() - crypto_secretbox_NONCEBYTES), nonce,
            reinterpret_cast<const unsigned char *>(secretKey->constData()))
        != 0)
        return std::nullopt;
    const QString password = QString::fromUtf8(plain);
    wipe(plain);
    return password;
}

} // namespace b2b::login
