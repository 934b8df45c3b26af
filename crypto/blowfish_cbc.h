#pragma once
// Blowfish in CBC mode, the one cipher of the program: a 56-byte key, an
// 8-byte IV and 8-byte blocks, algorithm id 804 of the Crypto++ family.

#include "crypto/symmetric_adapters.h"
#include "crypto/symmetric_engine.h"

#include <cryptopp/blowfish.h>
#include <cryptopp/modes.h>

namespace quarvel::cryptopp::internal {

constexpr std::int32_t blowfishCbcAlgorithmId = 804;

using BlowfishCbcEncryptorEngine =
    CSymmetricEncryptorEngine<CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Encryption, blowfishCbcAlgorithmId, 56, 8, 8, 0>;
using BlowfishCbcDecryptorEngine =
    CSymmetricDecryptorEngine<CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Decryption, blowfishCbcAlgorithmId, 56, 8, 8, 0>;

using BlowfishCbcEncryptor = CSymmetricEncryptor<BlowfishCbcEncryptorEngine>;
using BlowfishCbcDecryptor = CSymmetricDecryptor<BlowfishCbcDecryptorEngine>;

// Built once, in blowfish_cbc.cpp.
extern template class CSymmetricEngine<crypto::ISymmetricEncryptorEngine,
                                       CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Encryption, blowfishCbcAlgorithmId,
                                       56, 8, 8, 0>;
extern template class CSymmetricEngine<crypto::ISymmetricDecryptorEngine,
                                       CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Decryption, blowfishCbcAlgorithmId,
                                       56, 8, 8, 0>;
extern template class CSymmetricEncryptor<BlowfishCbcEncryptorEngine>;
extern template class CSymmetricDecryptor<BlowfishCbcDecryptorEngine>;

} // namespace quarvel::cryptopp::internal
