#pragma once
// The texts that the program's wait windows showed, read from the real windows: a thread hook
// of this test program reads each wait window's text right before the window is destroyed.

#include <string>
#include <vector>

namespace zevtest {

class WaitWindowTexts {
public:
    WaitWindowTexts();
    ~WaitWindowTexts();
    WaitWindowTexts(const WaitWindowTexts&) = delete;
    WaitWindowTexts& operator=(const WaitWindowTexts&) = delete;
    // The text of each wait window closed since the object was made, in order.
    const std::vector<std::string>& Texts() const { return m_Texts; }

private:
    std::vector<std::string> m_Texts;
};

}  // namespace zevtest
