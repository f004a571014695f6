# Reads a memcheck log (run with --fullpath-after= so frames carry full paths) and prints every
# definite leak and every error that our own code caused: the first frame below the allocator,
# past the C library and code inlined from system headers, lies under ROOT. Ends with 1 when
# there is any.
#
#   awk -v ROOT=/path/to/repository -f ourframes.awk memcheck.log
function flush(   frame, i, n, deciding, file) {
  if (kind != "" && nframes > 0) {
    deciding = ""
    for (i = 1; i <= nframes; i++) {
      frame = frames[i]
      if (frame ~ /\(in [^)]*vgpreload[^)]*\)$/ || frame ~ /\(vg_replace_[a-z]*\.c:[0-9]+\)$/) continue
      if (frame ~ /\(\/usr\/include\/[^)]*\)$/) continue
      # The C library allocates on its caller's behalf (strdup, fopen, asprintf): the caller decides.
      # Its frames name the library, or, with its debugging symbols, its own relative sources.
      if (frame ~ /\(in [^)]*\/libc\.so[^)]*\)$/) continue
      if (frame ~ /\((string|libio|stdio-common|stdlib|misc|dirent|posix|io|malloc|nptl|sysdeps)\/[^)]*\)$/) continue
      deciding = frame
      break
    }
    file = deciding
    sub(/^.*\(/, "", file)
    sub(/\)$/, "", file)
    if (index(file, ROOT "/") == 1) {
      ours++
      print "---- " kind ": " header
      for (i = 1; i <= nframes; i++) print frames[i]
    } else if (kind == "leak") {
      others++
    }
  }
  kind = ""; header = ""; nframes = 0; inframes = 0; done = 0
}
{
  line = $0
  if (line !~ /^==[0-9]+== /) next
  sub(/^==[0-9]+== /, "", line)
  if (line == "") { flush(); next }
  if (line ~ /^   (at|by) 0x/) {
    if (!done) { frames[++nframes] = line; inframes = 1 }
    next
  }
  if (inframes) { done = 1; next }  # the stack of where a block was allocated or freed
  if (line ~ /are definitely lost in loss record/) { kind = "leak"; header = line; next }
  if (line ~ /^(Invalid|Conditional jump|Use of uninitialised|Syscall param|Mismatched|Source and destination|Argument .* of function|Jump to the invalid)/) {
    kind = "error"; header = line
  }
}
END {
  flush()
  printf "memcheck: %d finding(s) in our code, %d other definite leak(s)\n", ours, others
  exit ours > 0
}
