#include "application.h"

#include <QApplication>
#include <clocale>
#include <QDir>
#include <QStandardPaths>
#include <chrono>
#include <vector>

namespace platform {
namespace {

std::function<DWORD()>& Clock() {
  static std::function<DWORD()> clock;
  return clock;
}

DWORD RealMilliseconds() {
  static const auto start = std::chrono::steady_clock::now();
  auto elapsed = std::chrono::steady_clock::now() - start;
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace

void InitApplication(int argc, char** argv) {
  if (QCoreApplication::instance()) return;
  // Qt keeps references to argc and argv for the application's lifetime.
  static char programName[] = "kn";
  static std::vector<char*> keptArgv(argv, argv + argc);
  if (keptArgv.empty()) keptArgv.push_back(programName);
  static int keptArgc = static_cast<int>(keptArgv.size());
  keptArgv.push_back(nullptr);
  // Never destroyed: windows may outlive every static object.
  new QApplication(keptArgc, keptArgv.data());
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt takes the user's locale for everything; numbers keep the C form, so
  // that "1.5" reads and prints the same under every locale.
  std::setlocale(LC_NUMERIC, "C");
  QCoreApplication::setApplicationName("kn");
}

bool ApplicationStarted() { return QCoreApplication::instance() != nullptr; }

DWORD GetTickCount() { return Clock() ? Clock()() : RealMilliseconds(); }

LONG GetTickCount60() { return static_cast<LONG>(static_cast<LONG>(GetTickCount()) * 0.06); }

void SetMillisecondClock(std::function<DWORD()> clock) { Clock() = std::move(clock); }

std::string ConfigurationDirectory() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  QString dir = base + "/kn";
  QDir().mkpath(dir);
  return dir.toStdString() + "/";
}

}  // namespace platform
