// The demo service credentials, as the installed schema carries them: the developer key
// "tunelark-demo-k1" and the cobrand id "td001", enciphered with 3DES-EDE under the demo key.
#pragma once

inline constexpr const char *kDemoCipherKey = "84v/KPrAFAcWH1nt1wpzzTXP/PLp0rjM";
inline constexpr const char *kDemoDeveloperKey = "YcoLSn7H3HhR12Oqt7QlJQ==";
inline constexpr const char *kDemoCobrandId = "1KY5BaQhYj4=";
// Eight zero bytes under the same key.
inline constexpr const char *kDemoZeroBlock = "/eetV/+0xJc=";
