// The constants of libquadmath's logarithm, for platform/quad.h's copy of
// its arithmetic: the same quads give the same bits only if every one is the
// library's. tests/platform checks the table against a 400-bit reference and
// the whole against the library's results.
#pragma once

namespace platform::quad_detail {
// The coefficients l3 .. l15 of the library's series
// ln(1 + z) = z - z^2/2 + z^3 (l3 + l4 z + ... + l15 z^12), |z| <= 1/128;
// a fit of its own, so taken as its values, not derived.
inline constexpr __float128 kLogSeries[13] = {
    0x1.555555555555555555555555555bp-2Q,  // l3
    -0x1.ffffffffffffffffffffffdf79b7p-3Q,  // l4
    0x1.99999999999999999999993b7e9bp-3Q,  // l5
    -0x1.555555555555555555d4c8e6392dp-3Q,  // l6
    0x1.24924924924924924a0a48ba103fp-3Q,  // l7
    -0x1.fffffffffffffe9a6b0bcc1095b3p-4Q,  // l8
    0x1.c71c71c71c71c521dfbadaa44p-4Q,  // l9
    -0x1.999999999a89a16d45e032b400dfp-4Q,  // l10
    0x1.745d1745d297fca77d048b595aeep-4Q,  // l11
    -0x1.55555501d4242abc4cd1817a9e2ap-4Q,  // l12
    0x1.3b13b0e015df952586ea703c0a32p-4Q,  // l13
    -0x1.24a0d09d6df5307cefa7dce419cbp-4Q,  // l14
    0x1.111fa6cd0a24f18cc4d616b52fe2p-4Q,  // l15
};
// ln 2 split into a 15-bit high part, exact in any product by an exponent,
// and the rest rounded to nearest.
inline constexpr __float128 kLogLn2High = 0x1.62e4p-1Q;
inline constexpr __float128 kLogLn2Low = 0x1.7f7d1cf79abc9e3b39803f2f6af4p-20Q;
// ln t - (t - 1) rounded to nearest for t = (j + 90) / 128, j = 0 .. 91
// (t from 0.703125 to 1.4140625; j = 38 is t = 1).
inline constexpr __float128 kLogTable[92] = {
    -0x1.c5641f4e350a0d32756eba00bc34p-5Q,  // 0
    -0x1.aadeefacaf97d357dd6e688ebb14p-5Q,  // 1
    -0x1.9157039c51ebe708164c759686a2p-5Q,  // 2
    -0x1.78c6e138e20d831f698298adddd8p-5Q,  // 3
    -0x1.61293b9998c1daa5b035eae273a8p-5Q,  // 4
    -0x1.4a78f0e9ae71d852cdec34784708p-5Q,  // 5
    -0x1.34b1089a6dc93c1df5bb3b60554ep-5Q,  // 6
    -0x1.1fccb1ad35ca6ed5147bdb6ddcafp-5Q,  // 7
    -0x1.0bc74113f23def19c5a0fe396f41p-5Q,  // 8
    -0x1.f138604d5862736c5bb53a44e1f4p-6Q,  // 9
    -0x1.cc8e3659d9bcbecca0cdf301431bp-6Q,  // 10
    -0x1.a9877ff388090913b020fa1820c9p-6Q,  // 11
    -0x1.881bf932af3dac0c524848e3443ep-6Q,  // 12
    -0x1.68439c1dec568774d57da945b5d1p-6Q,  // 13
    -0x1.49f69e456cf1b795f53bd2e406e6p-6Q,  // 14
    -0x1.2d2d6e7b80bf9142c507fb7a3d0cp-6Q,  // 15
    -0x1.11e0b2a8d1e0ddb9a631e830fd31p-6Q,  // 16
    -0x1.f0128b756abb9c8698f787a64ea2p-7Q,  // 17
    -0x1.bf406b543db1fb8292ecfc82062ep-7Q,  // 18
    -0x1.913d8333b560de553f6d9e1d9682p-7Q,  // 19
    -0x1.65fcb01590162fa8234b72895951p-7Q,  // 20
    -0x1.3d712a49c201a471fa7beb8a5adp-7Q,  // 21
    -0x1.178e8227e47bde338b41fc72de82p-7Q,  // 22
    -0x1.e89139dbd56594d82f7a81b1b252p-8Q,  // 23
    -0x1.a727638446a25007e9c5ccc062fbp-8Q,  // 24
    -0x1.6ac88dad5b1bdff50225c6b4c1ccp-8Q,  // 25
    -0x1.335e5d594988ae1d5ea3eccd2509p-8Q,  // 26
    -0x1.00d30aeac0e0f46d4cef69917d84p-8Q,  // 27
    -0x1.a622ba40fd58bb4fa163c2165ecfp-9Q,  // 28
    -0x1.5409488e2f491751639682e04716p-9Q,  // 29
    -0x1.0b316b3c740d1147fb37ea066e58p-9Q,  // 30
    -0x1.96e79bbb65970db827d7f8816358p-10Q,  // 31
    -0x1.2954293f66866a2fa5d98288f315p-10Q,  // 32
    -0x1.9abb50b78fa63229080b5ec826e5p-11Q,  // 33
    -0x1.0576279d1111c05cf1d753622278p-11Q,  // 34
    -0x1.2494a3232afa2e6d2f9e6059928fp-12Q,  // 35
    -0x1.02b2c49ac23a4f91d082dce3ddcdp-13Q,  // 36
    -0x1.0157588de7128ccc5a82f9da00f5p-15Q,  // 37
    0.0Q,  // 38
    -0x1.fd594ef987703c896fc6e23d7d2dp-16Q,  // 39
    -0x1.faba781fe0e183092c59642a1549p-14Q,  // 40
    -0x1.1b93e0a93b955b602ace3a50ff89p-12Q,  // 41
    -0x1.f593c61f33fecc1c0fb0e10dd605p-12Q,  // 42
    -0x1.85e118050a815bfa937f551bac6ep-11Q,  // 43
    -0x1.174e139a460773961abc236b4fa7p-10Q,  // 44
    -0x1.7a451dcd1c827ae5d6704c12645bp-10Q,  // 45
    -0x1.eb9e7fdd3ab33d066d1d22299a1ep-10Q,  // 46
    -0x1.359222b90a3e2f3b47d18459b437p-9Q,  // 47
    -0x1.7c50d3c85c5edaccf913df65d916p-9Q,  // 48
    -0x1.c9f181f3cf812db0e32f2ba0dd4fp-9Q,  // 49
    -0x1.0f2d751a94b4641b664612e649bfp-8Q,  // 50
    -0x1.3cba29ce64df0a534bd59a1254bdp-8Q,  // 51
    -0x1.6d92c5b52a9c9af42dd563c55b38p-8Q,  // 52
    -0x1.a1ab70a438bcea29e8107e9e4e89p-8Q,  // 53
    -0x1.d8f891d50d1a161578001e0161ebp-8Q,  // 54
    -0x1.09b767120aa2aae8d7330366d8e2p-7Q,  // 55
    -0x1.2881832f71a699688e85bf3d5172p-7Q,  // 56
    -0x1.48d52ad0985fd6f9fb971a6518c1p-7Q,  // 57
    -0x1.6aad07e00adcb3fa238efe090597p-7Q,  // 58
    -0x1.8e03dfe1708bc432693aa1cec069p-7Q,  // 59
    -0x1.b2d4933482e1982c26af0781e1f4p-7Q,  // 60
    -0x1.d91a1c5e4bc85d1bfe291c34e659p-7Q,  // 61
    -0x1.0067c7ac36161bc60efafc6f6e23p-6Q,  // 62
    -0x1.14f80c7316f1b955c4d1d9a2f21dp-6Q,  // 63
    -0x1.2a3b7ef7937b720e4a694afcfbfdp-6Q,  // 64
    -0x1.402fcd6f9b77b7effb7f411b3443p-6Q,  // 65
    -0x1.56d2b185d4a5c4df67c563a3b4c5p-6Q,  // 66
    -0x1.6e21f00ea54e73647727c2b339ecp-6Q,  // 67
    -0x1.861b58bfa0069398cff36419851ap-6Q,  // 68
    -0x1.9ebcc5e93994eb0318bb78f0ab0fp-6Q,  // 69
    -0x1.b8041c32b2ef29ed13f08680232fp-6Q,  // 70
    -0x1.d1ef4a5822375237794d03657fc8p-6Q,  // 71
    -0x1.ec7c48ea868d0b0abc000f00b0f5p-6Q,  // 72
    -0x1.03d48d08e9b26b79c86af23df37bp-5Q,  // 73
    -0x1.11b9e4a870755caaae64f21acb4dp-5Q,  // 74
    -0x1.1fed35a597df928ec217a5022d43p-5Q,  // 75
    -0x1.2e6d8ec6378e5046042ff3c7f9e4p-5Q,  // 76
    -0x1.3d3a0328da9573b02faa59a67184p-5Q,  // 77
    -0x1.4c51aa2a2cf8fe319c15477c8e9p-5Q,  // 78
    -0x1.5bb39f4b3302821cb8c55fe38888p-5Q,  // 79
    -0x1.6b5f0218434d2edebd612c515e68p-5Q,  // 80
    -0x1.7b52f610bcae50a5b67d81f7e34fp-5Q,  // 81
    -0x1.8b8ea28f7167b1e99b72bd7bf262p-5Q,  // 82
    -0x1.9c1132b3c15594dd4c580919f784p-5Q,  // 83
    -0x1.acd9d54b5d0b1c68651945f97b9p-5Q,  // 84
    -0x1.bde7bcbcac0e2179f6c1059cdacfp-5Q,  // 85
    -0x1.cf3a1ef1d09ec17a42642661c65ep-5Q,  // 86
    -0x1.e0d0354443af9259b35b04813cdcp-5Q,  // 87
    -0x1.f2a93c6903e97b1b614f982a873cp-5Q,  // 88
    -0x1.02623a2ea964ead9524d7c99f43p-4Q,  // 89
    -0x1.0b909029fd8d6bdc9c7c23801eeap-4Q,  // 90
    -0x1.14df43518e1ab4242837567f8d74p-4Q,  // 91
};
}  // namespace platform::quad_detail
