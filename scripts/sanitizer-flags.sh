# Compiler and linker flags of the sanitized builds (scripts/sanitize.sh,
# scripts/fuzz.sh): AddressSanitizer, and UndefinedBehaviorSanitizer stopping
# at the first finding.
SANITIZER_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
