#!/usr/bin/env bash
# Usage: check-build-objects.sh BUILD OBJECT...
# In an engine build's object files (shipped or reference), only that build's own
# functions may use vector extension instructions: any other function there (shared
# inline code, static initialisation) can be picked by the linker or run before the
# instruction-set probe.
# The AVX build must also hold no FMA and the AVX and AVX2 builds no AVX-512 registers.
set -euo pipefail
build=$1
shift
status=0
for object in "$@"; do
  report=$(objdump -d --no-show-raw-insn -C "$object" | awk -v build="$build" '
    /^[0-9a-f]+ <.*>:$/ { name = $0; own = index(name, "DSPCore_" build "::") || index(name, "ReferenceCore_" build "::") || index(name, "<Build" build ">"); next }
    NF >= 2 {
      n = split($0, field, "\t"); insn = field[n]; split(insn, word, " ")
      if (word[1] ~ /^v/ && !own) print "shared code uses " word[1] ": " name
      if (build == "AVX" && word[1] ~ /^vf(n)?m(add|sub)/) print "FMA in the AVX build: " name
      if (build != "AVX512" && insn ~ /zmm|%k[0-7]|xmm(1[6-9]|2[0-9]|3[01])/) print "AVX-512 register: " insn " in " name
    }' | sort -u)
  if [[ -n $report ]]; then
    echo "$object:"; echo "$report"; status=1
  fi
done
exit $status
