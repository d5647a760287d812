/*
 * Reads and writes profile entries in an INI file through QSettings, opening a new QSettings for
 * each call so every read sees the file as it stands now. Integers and binary data are stored as
 * text, binary data as hexadecimal.
 */
#include "profile.h"

#include <QSettings>
#include <memory>

#include "application.h"

namespace platform {
namespace {

std::string& OverridePath() {
  static std::string path;
  return path;
}

// Section and entry as one key; QSettings would read '/' and '\' in them as groups.
QString Key(const std::string& section, const std::string& entry) {
  // Example: section "a/b" and entry "c" give the key "a_b/c", which is one group and one key.
  auto clean = [](const std::string& s) {
    QString q = QString::fromLatin1(s.c_str());
    q.replace('/', '_').replace('\\', '_');
    return q;
  };
  return clean(section) + "/" + clean(entry);
}

// The path is chosen at each open, so SetProfileFile takes effect from the next call.
std::unique_ptr<QSettings> Open() { return std::make_unique<QSettings>(QString::fromStdString(ProfileFile()), QSettings::IniFormat); }

bool Written(QSettings& s) {
  // sync writes pending changes at once, so a failure to save shows in status and the write
  // answers FALSE.
  s.sync();
  return s.status() == QSettings::NoError;
}

}  // namespace

std::string ProfileFile() { return OverridePath().empty() ? ConfigurationDirectory() + "kn.ini" : OverridePath(); }

void SetProfileFile(const std::string& path) { OverridePath() = path; }

std::string GetProfileString(const std::string& section, const std::string& entry, const std::string& fallback) {
  QVariant v = Open()->value(Key(section, entry));
  return v.isValid() ? v.toString().toLatin1().toStdString() : fallback;
}

int GetProfileInt(const std::string& section, const std::string& entry, int fallback) {
  bool ok = false;
  // Base 0 reads "0x1F" as 31 and "017" as octal 15; a missing or non-numeric entry answers
  // fallback.
  int v = Open()->value(Key(section, entry)).toString().trimmed().toInt(&ok, 0);
  return ok ? v : fallback;
}

bool GetProfileBinary(const std::string& section, const std::string& entry, std::vector<uint8_t>* data) {
  QVariant v = Open()->value(Key(section, entry));
  if (!v.isValid() || !data) return false;
  QByteArray bytes = QByteArray::fromHex(v.toString().toLatin1());
  data->assign(bytes.begin(), bytes.end());
  return true;
}

BOOL WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) {
  auto s = Open();
  s->setValue(Key(section, entry), QString::fromLatin1(value.c_str()));
  return Written(*s);
}

BOOL WriteProfileInt(const std::string& section, const std::string& entry, int value) {
  return WriteProfileString(section, entry, std::to_string(value));
}

BOOL WriteProfileBinary(const std::string& section, const std::string& entry, const std::vector<uint8_t>& data) {
  QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
  return WriteProfileString(section, entry, bytes.toHex().toStdString());
}

}  // namespace platform
