// A private registry key for one test, removed afterwards, so tests never
// read or change the user's own settings.
#pragma once

#include "kernel/win32/settings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

class PrivateSettings : public ::testing::Test {
  protected:
    void SetUp() override {
        key_ = L"Software\\Rozorav\\tests-" + std::to_wstring(GetCurrentProcessId());
        RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
        kcore::setSettingsKey(key_);
    }
    void TearDown() override {
        kcore::setSettingsKey({});
        RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
    }

  private:
    std::wstring key_;
};
