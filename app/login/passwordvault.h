#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace b2b::login {

// Where the per-user key that seals remembered passwords is kept.
class KeyStore {
public:
    virtual ~KeyStore() = default;

    // The stored key; no value when there is none or it cannot be read.
    virtual std::optional<QByteArray> readKey() = 0;
    // Stores a new key; false when it cannot be kept.
    virtual bool writeKey(const QByteArray &key) = 0;
};

// The key in a file only the user may read (mode 0600), as base64 text.
class FileKeyStore final : public KeyStore {
public:
    explicit FileKeyStore(QString path);
    std::optional<QByteArray> readKey() override;
    bool writeKey(const QByteArray &key) override;

private:
    QString m_path;
};

// The user's key store: the desktop keyring when one answers within a short
// time, else a key file in the user's configuration folder. A key already in
// the file (kept there while no keyring ran) is still used.
std::unique_ptr<KeyStore> userKeyStore();

// The protected form of a remembered password in `Login.ini`: a tag that
// six-bit text can never start with ('=' is not in any alphabet the codec
// accepts), then base64 of nonce and ciphertext sealed with an
// authenticated cipher under the user's key. The password never reaches the
// file, a log or the screen in clear.
class PasswordVault {
public:
    explicit PasswordVault(KeyStore &keys);

    static QString protectedTag();

    // The protected form; no value when no key can be had (the password is
    // then not remembered).
    std::optional<QString> protect(const QString &password);

    // The remembered password. A value without the tag is six-bit text of an
    // earlier installation and is decoded. An unknown tag, a value that fails
    // its check or a missing key give no password.
    std::optional<QString> reveal(const QString &stored);

private:
    std::optional<QByteArray> key(bool createWhenMissing);

    KeyStore &m_keys;
};

} // namespace b2b::login
