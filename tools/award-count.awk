# Counts the DXCC entities a MixW2 log has worked and confirmed, overall, per band and per
# mode class, from a cty.csv: a second count made apart from Pelmar's code, which the bench
# compares with the award window's totals.
# Usage: awk -f tools/award-count.awk cty.csv MixW2.log
# Prints one line a column of the award window's totals: its name, worked, confirmed.

BEGIN {
    split("160m 80m 40m 30m 20m 17m 15m 12m 10m 6m 2m 70cm", band, " ")
    split("1700 3499 6999 9999 13999 17999 20999 24499 27999 49999 140999 419999", low, " ")
    split("2000 4000 7500 10300 14500 18500 21600 25000 30000 52000 149000 450000", high, " ")
    # The mode table of the README: a name, or with "*" every name that begins with it.
    n = split("CW:CW SSB:Phone USB:Phone LSB:Phone AM:Phone FM:Phone PHONE:Phone DV:Phone " \
              "DIGITALVOICE:Phone DSTAR:Phone C4FM:Phone DMR:Phone FREEDV:Phone RTTY*:Digital " \
              "PSK*:Digital BPSK*:Digital QPSK*:Digital FT*:Digital JT*:Digital JS8:Digital Q65:Digital " \
              "MSK144:Digital FSK*:Digital MFSK*:Digital OLIVIA*:Digital CONTESTIA*:Digital " \
              "DOMINO*:Digital THOR*:Digital THROB*:Digital MT63:Digital HELL*:Digital FELDHELL:Digital " \
              "PACKET:Digital PACTOR*:Digital AMTOR:Digital SSTV:Digital FAX:Digital WINMOR:Digital", rule, " ")
    for (i = 1; i <= n; i++) {
        split(rule[i], part, ":")
        ruleName[i] = part[1]
        ruleClass[i] = part[2]
    }
    rules = n
    split("P M A QRP QRPP LH", word, " ")
    for (i in word) noPlace[word[i]] = 1
}

# cty.csv: prefix,name,dxcc,continent,cq,itu,lat,lon,utc,aliases;
FNR == NR {
    sub(/\r$/, "")
    if ($0 ~ /^[ \t]*$/) next
    nf = split($0, f, ",")
    number = f[nf - 7] + 0
    list = f[nf]
    sub(/;[ \t]*$/, "", list)
    count = split(list, alias, " ")
    for (i = 1; i <= count; i++) {
        a = toupper(alias[i])
        whole = substr(a, 1, 1) == "="
        if (whole) a = substr(a, 2)
        sub(/[\(\[<{~].*$/, "", a)
        if (a == "") continue
        if (whole) {
            if (!(a in exact)) exact[a] = number
        } else {
            if (!(a in prefix)) prefix[a] = number
            if (length(a) > longest) longest = length(a)
        }
    }
    next
}

function byPrefix(text,    k) {
    if (text in exact) return exact[text]
    for (k = (length(text) < longest ? length(text) : longest); k > 0; k--) {
        if (substr(text, 1, k) in prefix) return prefix[substr(text, 1, k)]
    }
    return ""
}

function looksLikeCall(s) { return s ~ /[0-9][A-Z][A-Z0-9]*$/ && s !~ /[0-9]$/ }

# The entity number of a call; "" when it has none or none is known.
function entityOf(call,    parts, p, i, m, d, a, b, place, moved) {
    gsub(/^[ \t]+|[ \t]+$/, "", call)
    call = toupper(call)
    if (call == "" || call ~ /[^A-Z0-9\/]/) return ""
    if (call in exact) return exact[call]
    if (index(call, "/") == 0) return byPrefix(call)
    m = split(call, p, "/")
    d = 0
    for (i = 1; i <= m; i++) if (p[i] != "") parts[++d] = p[i]
    while (d > 1) {
        if (parts[d] == "MM" || parts[d] == "AM") return ""
        if (!(parts[d] in noPlace)) break
        d--
    }
    if (d == 1) return byPrefix(parts[1])
    if (d != 2) return ""
    a = parts[1]; b = parts[2]
    if ((a "/" b) in exact) return exact[a "/" b]
    if (b ~ /^[0-9]$/) {
        if (!match(a, /[0-9][^0-9]*$/)) return ""
        moved = substr(a, 1, RSTART - 1) b substr(a, RSTART + 1)
        return byPrefix(moved)
    }
    if (length(a) != length(b)) place = length(a) < length(b) ? a : b
    else if (looksLikeCall(a) != looksLikeCall(b)) place = looksLikeCall(a) ? b : a
    else return ""
    return byPrefix(place)
}

function bandOf(khz,    i) {
    if (khz !~ /^[0-9]+$/) return ""
    khz += 0
    for (i = 1; i <= 12; i++) if (low[i] < khz && khz < high[i]) return band[i]
    return ""
}

function classOf(mode,    i, name) {
    gsub(/^[ \t]+|[ \t]+$/, "", mode)
    mode = toupper(mode)
    if (mode in seenClass) return seenClass[mode]
    for (i = 1; i <= rules; i++) {
        name = ruleName[i]
        if (substr(name, length(name)) == "*") {
            name = substr(name, 1, length(name) - 1)
            if (substr(mode, 1, length(name)) == name) return seenClass[mode] = ruleClass[i]
        } else if (mode == name) {
            return seenClass[mode] = ruleClass[i]
        }
    }
    return seenClass[mode] = "Digital"
}

# The log: field n counts only when the ";" after it is there.
{
    sub(/\r$/, "")
    nf = split($0, f, ";")
    if (nf < 3 || f[2] == "") next
    if (!(f[2] in entity)) entity[f[2]] = entityOf(f[2])
    e = entity[f[2]]
    if (e == "") next
    received = nf >= 7 && f[6] != ""
    khz = nf >= 8 && length(f[7]) > 3 ? substr(f[7], 1, length(f[7]) - 3) : ""
    b = bandOf(khz)
    c = classOf(nf >= 11 ? f[10] : "")
    worked["All", e] = 1
    worked[c, e] = 1
    if (b != "") worked[b, e] = 1
    if (received) {
        confirmed["All", e] = 1
        confirmed[c, e] = 1
        if (b != "") confirmed[b, e] = 1
    }
}

END {
    for (key in worked) {
        split(key, k, SUBSEP)
        w[k[1]]++
    }
    for (key in confirmed) {
        split(key, k, SUBSEP)
        cf[k[1]]++
    }
    printf "All %d %d\n", w["All"], cf["All"]
    for (i = 1; i <= 12; i++) printf "%s %d %d\n", band[i], w[band[i]], cf[band[i]]
    split("CW Phone Digital", mc, " ")
    for (i = 1; i <= 3; i++) printf "%s %d %d\n", mc[i], w[mc[i]], cf[mc[i]]
}
