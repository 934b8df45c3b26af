#include "crypto/blowfish_cbc.h"

namespace quarvel::cryptopp::internal {

template class CSymmetricEngine<crypto::ISymmetricEncryptorEngine, CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Encryption,
                                blowfishCbcAlgorithmId, 56, 8, 8, 0>;
template class CSymmetricEngine<crypto::ISymmetricDecryptorEngine, CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Decryption,
                                blowfishCbcAlgorithmId, 56, 8, 8, 0>;
template class CSymmetricEncryptor<BlowfishCbcEncryptorEngine>;
template class CSymmetricDecryptor<BlowfishCbcDecryptorEngine>;

} // namespace quarvel::cryptopp::internal
