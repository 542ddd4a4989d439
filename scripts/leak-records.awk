# Reads the leak reports (LeakSanitizer's records: "Direct leak of N byte(s) in K object(s)
# allocated from:" and its frames) in the output of one test in a ctest log, for
# scripts/ctest-retry. Variables: test (the test's name), top (the source tree), mode, and:
#
# mode=first: a report of the run that found the leak, its stacks taken with the fast unwinder,
#   which stops in a library without frame pointers or skips its frames. Prints, for each record:
#     "made <record>"     when our code made the block: the first frame that is neither the
#                         sanitizer's allocator nor a header compiled into our code is in a source
#                         file of the tree. A leak of ours, whatever a later run shows.
#     "came <K>\t<bytes>\t<frame>\t<frame>..."  when a library made it (the bytes of a block on
#                         average, and its frames from the library's on):
#                         a library's cache, or our own leak of a block the library allocates for
#                         us (g_strdup, vasprintf, a GObject), whether a frame of ours is left on
#                         the fast stack or not; only the slow stack tells, and only if it comes
#                         again.
#
# mode=slow: a report of the run again, with the slow unwinder and without suppressions: every
#   stack whole. Variables supp (the suppressions file) and seen (the "came" lines of the first
#   run). Prints a line for each record that no suppression names ("unnamed <record>"), and for
#   the blocks of the first run that did not come again ("gone <n> of <K> block(s) of <bytes>
#   bytes made by <frame>", then the first run's frames): a block comes again in a record of
#   blocks as large, made by the same frame of the library, whose stack holds the first run's
#   other frames in their order (a frame of no module, which the fast unwinder read from a
#   register that held no frame, left out).
#
# Frames are compared without their addresses.

function frame_text(line) {
  sub(/^ *#[0-9]+ 0x[0-9a-f]+ +/, "", line)
  return line
}
# The frame's function name, and its place: a source file, or the module it lies in.
function function_of(text,    f) {
  if (text !~ /^in /)
    return ""
  f = substr(text, 4)
  sub(/ [^ ]+$/, "", f)
  return f
}
function place_of(text,    p) {
  p = text
  sub(/.* /, "", p)
  gsub(/^\(|\)$/, "", p)
  sub(/\+0x[0-9a-f]+$/, "", p)  # a module's offset
  sub(/:[0-9]+(:[0-9]+)?$/, "", p)  # a line and column
  return p
}
# Whether the frame lies in a source file of the tree.
function ours(text,    p, cached) {
  p = place_of(text)
  if (p in is_ours)
    return is_ours[p]
  cached = p
  if (index(p, top "/") == 1)
    p = substr(p, length(top) + 2)
  else if (p ~ /^\//)
    return is_ours[cached] = 0
  while (p ~ /^\.\.?\//)
    sub(/^\.\.?\//, "", p)
  return is_ours[cached] = (p ~ /^(app|bench|client|platform|soap|tests|tools|ui)\// && system("test -f '" top "/" p "'") == 0)
}
# The sanitizer's allocator, and code of a system header compiled into ours (a container's
# allocator): not where a block was made.
function allocator(text) {
  return text ~ /libsanitizer|libasan\.so|libubsan\.so/
}
function header(text) {
  return place_of(text) ~ /^\/usr\/(local\/)?include\//
}

# LeakSanitizer's templates: "*" any text, "^" and "$" the ends, otherwise anywhere.
function template_regex(t,    r, c, i) {
  r = ""
  for (i = 1; i <= length(t); i++) {
    c = substr(t, i, 1)
    if (c == "*")
      r = r ".*"
    else if ((c == "^" && i == 1) || (c == "$" && i == length(t)))
      r = r c
    else if (index(".[]()+?{}|^$\\/", c))
      r = r "\\" c
    else
      r = r c
  }
  return r
}
function named(first, last,    i, j, text, f, p) {
  for (i = first; i <= last; i++) {
    text = frames[i]
    f = function_of(text)
    p = place_of(text)
    for (j = 1; j <= templates; j++) {
      if ((f != "" && f ~ template[j]) || p ~ template[j])
        return 1
    }
  }
  return 0
}

# A record is complete: frames[1..n], objects, their bytes on average `size`, header line `head`.
function record_done(    i, j, k, made, text, key, part, parts) {
  if (n == 0)
    return
  made = 0
  for (i = 1; i <= n && !made; i++) {
    if (!allocator(frames[i]) && !header(frames[i]))
      made = i
  }
  text = head
  for (i = 1; i <= n; i++)
    text = text "\n    " frames[i]
  if (mode == "first") {
    if (made && ours(frames[made])) {
      print "made " text
    } else {
      # A frame the fast unwinder read from a register that held no frame names no code.
      key = ""
      for (i = made ? made : 1; i <= n; i++) {
        if (frames[i] !~ /<unknown module>/)
          key = key "\t" frames[i]
      }
      printf "came %d\t%s%s\n", objects, size, key
    }
  }
  if (mode == "slow") {
    if (!named(1, n))
      print "unnamed " text
    # The first run's blocks this record is: as large, made by the same frame, its other frames
    # in their order.
    for (key in wanted) {
      parts = split(key, part, "\t")
      if (!made || part[1] != size || frames[made] != part[2])
        continue
      j = 3
      for (i = made + 1; i <= n && j <= parts; i++) {
        if (frames[i] == part[j])
          j++
      }
      if (j > parts)
        came[key] += objects
    }
  }
  n = 0
}

BEGIN {
  if (mode == "slow") {
    while ((getline line < supp) > 0) {
      if (line ~ /^leak:/)
        template[++templates] = template_regex(substr(line, 6))
    }
    while ((getline line < seen) > 0) {
      if (line !~ /^came /)
        continue
      line = substr(line, 6)
      tab = index(line, "\t")
      wanted[substr(line, tab + 1)] += substr(line, 1, tab - 1)
    }
  }
}
/^[0-9]+\/[0-9]+ Testing: / { record_done(); name = $3; next }
name != test { next }
/^(Direct|Indirect) leak of [0-9]+ byte\(s\) in [0-9]+ object\(s\) allocated from:/ {
  record_done()
  head = $0
  objects = $7
  size = sprintf("%.1f", $4 / $7)
  n = 0
  in_record = 1
  next
}
in_record && /^ *#[0-9]+ / { frames[++n] = frame_text($0); next }
{ record_done(); in_record = 0 }
END {
  record_done()
  if (mode == "slow") {
    for (key in wanted) {
      if (came[key] < wanted[key]) {
        parts = split(key, part, "\t")
        made = part[2]
        sub(/^in /, "", made)
        printf "gone %d of %d block(s) of %s bytes made by %s, its first stack:\n", wanted[key] - came[key], wanted[key], part[1], made
        for (i = 2; i <= parts; i++)
          print "    " part[i]
      }
    }
  }
}
