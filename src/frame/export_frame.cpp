#include "frame/export_frame.h"

#include <string>

namespace doz::frame {

void StoreCurrentExceptionText() noexcept {
    try {
        try {
            throw;
        } catch (const Error& error) {
            SetLastErrorText(error.Text());
        } catch (const std::bad_alloc&) {
            SetLastErrorText(CP932("メモリが確保できません"));
        } catch (const std::exception& other) {
            SetLastErrorText(std::string(CP932("内部エラー: ")) + other.what());
        } catch (...) {
            SetLastErrorText(CP932("内部エラー: 不明な例外"));
        }
    } catch (...) {
        // Not even the text could be stored (no memory for it); the old text stays.
    }
}

}  // namespace doz::frame
