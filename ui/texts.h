// The program's own texts, as GBK bytes (the comment shows each one).
#pragma once

namespace rozorav::texts {

inline constexpr char encryptPathStep[] = "\xBC\xD3\xC3\xDC\xC2\xB7\xBE\xB6";    // 加密路径
inline constexpr char encryptPictureStep[] = "\xBC\xD3\xC3\xDC\xCD\xBC\xC6\xAC"; // 加密图片
inline constexpr char decryptPathStep[] = "\xBD\xE2\xC3\xDC\xC2\xB7\xBE\xB6";    // 解密路径
inline constexpr char decryptPictureStep[] = "\xBD\xE2\xC3\xDC\xCD\xBC\xC6\xAC"; // 解密图片
inline constexpr char presetPassword[] =
    "\xC7\xE0\xE1\xB0\xD6\xF1\xD3\xB0\xCB\xC9\xB7\xE7"; // 青岚竹影松风
inline constexpr char title[] = "Rozorav";

} // namespace rozorav::texts
