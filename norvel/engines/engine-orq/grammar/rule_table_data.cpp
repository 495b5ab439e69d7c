// The grammar rules the checker can run, as JSON: one object per rule with its condition and
// actions in the rule language, its English name, its Arabic explanation (with a short vowelled
// example), an English explanation that nothing reads, and its severity. Kept in a translation
// unit of its own because of its size.
#include "engines/engine-orq/grammar/rule_table.h"

namespace calvera::orq::grammar {

// Conditions are nested calls over word positions: w0 is the word under test, w-1 the one before
// it and w+1 the one after. RL-AR-NAHW-0002 asks in one all(...) that w-1 is in group "inna" and
// that w0 is a noun with nominative case. Its action holds two calls separated by a semicolon, a
// require and a suggest. The id is the link to the allow-list: renaming one here while the
// allow-list still has the old name makes the engine fail to load, and a new row stays inactive
// until the allow-list names it.
std::string_view embedded_rule_table()
{
    // The TABLE delimiter is needed because the conditions end in a parenthesis followed by a
    // quote, which would close a plain raw string in the middle of the first rule. Backslashes
    // reach the JSON reader untouched, so an argument in quotes is written \"form\" here and
    // becomes "form" in the parsed condition or action. A bare quote inside a value would end that
    // value early and break the whole table. Rules run in the order of this array, and ids are
    // compared as text, so gaps in the numbering, such as the one after RL-AR-NAHW-0119, do no
    // harm.
    static constexpr std::string_view kTable = R"TABLE([
 {
  "id": "RL-AR-COMP-0001",
  "condition": "all(pos(w-1,verb),role(w0,subject),adjacent(w-1,w0),not(agrees-vso(w-1,w0)))",
  "action": "suggest(w-1,\"form\",\"singular-and-agree-gender(w0)\")",
  "name_en": "Verb-subject agreement in VSO order",
  "message_ar": "إذا تقدم الفعل على الفاعل الظاهر بقي مفرداً ولو كان الفاعل مثنى أو جمعاً، ويطابقه في التذكير والتأنيث (ذهبَ الطلابُ، ذهبتِ الطالباتُ). وإذا تقدم الفاعل طابقه الفعل في العدد أيضاً.",
  "message_en": "A verb that comes before an explicit subject stays singular even when the subject is dual or plural, and it agrees with the subject in gender (the students went: dhahaba t-tullabu; the girls went: dhahabati t-talibatu). A verb after its subject also agrees with it in number. Hadara l-mu'allimuna.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-COMP-0002",
  "condition": "all(pos(w0,relative),group(w0,\"rel\"),pos(w-1,noun),feat(w-1,state,definite),not(agrees(w-1,w0,gender,number)),not(all(feat(w-1,number,plural),feat(w0,number,singular),feat(w0,gender,feminine))))",
  "action": "suggest(w0,\"form\",\"relative-pronoun-agreeing-with(w-1)\")",
  "name_en": "Relative pronoun agrees with its antecedent",
  "message_ar": "الاسم الموصول يطابق الموصوف المعرفة في النوع والعدد (وفي الإعراب في المثنى): الذي، التي، اللذان، اللتان، الذين، اللاتي. وجمع غير العاقل يأخذ «التي».",
  "message_en": "A relative pronoun agrees with its definite antecedent in gender and number, and in the dual also in case: alladhi, allati, alladhani, allatani, alladhina, allati. A plural of things that are not persons takes allati. Al-kutubu llati qara'tuha.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-COMP-0003",
  "condition": "all(group(w0,\"dem\"),pos(w+1,noun),feat(w+1,state,definite),not(agrees(w0,w+1,gender,number)),not(all(feat(w+1,number,plural),feat(w0,number,singular),feat(w0,gender,feminine))))",
  "action": "suggest(w0,\"form\",\"demonstrative-agreeing-with(w+1)\")",
  "name_en": "Demonstrative agrees with the following noun",
  "message_ar": "اسم الإشارة قبل المعرّف بـ «ال» يطابقه في النوع والعدد: هذا الكتابُ، هذه المدرسةُ، هؤلاء الطلابُ، هاتان الطالبتان. وجمع غير العاقل يشار إليه بـ «هذه».",
  "message_en": "A demonstrative before a noun with the article agrees with it in gender and number: hadha l-kitabu, hadhihi l-madrasatu, ha'ula'i t-tullabu, hatani t-talibatani. A plural of things that are not persons takes hadhihi. Hadhihi l-kutubu mufidatun.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-HINT-0001",
  "condition": "all(numeral-range(w-1,3,10),pos(w0,noun),not(gender-polarity(w-1,w0)))",
  "action": "suggest(w-1,\"form\",\"opposite-gender-of-singular(w0)\")",
  "name_en": "Numerals 3 to 10: gender polarity",
  "message_ar": "العدد من ثلاثة إلى عشرة يخالف المعدود في التذكير والتأنيث (بحسب مفرده): بالتاء مع المذكر (ثلاثةُ كتبٍ) وبلا تاء مع المؤنث (ثلاثُ سيارات).",
  "message_en": "The numerals three to ten take the gender opposite to that of the counted noun's singular: with ta marbuta before a masculine noun (thalathatu kutubin) and without it before a feminine one (thalathu sayyaratin). The rule compares the numeral's form with the gender of the counted noun's singular as the pack gives it: khamsatu rijalin and khamsu banatin are right, khamsu rijalin and khamsatu banatin are not. Numerals written in digits are read by their value. Thalathu sayyaratin jadidatin.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-HINT-0002",
  "condition": "all(numeral-range(w-1,3,10),pos(w0,noun),adjacent(w-1,w0),not(all(feat(w0,number,plural),feat(w0,case,genitive))))",
  "action": "require(w0,number,plural);require(w0,case,genitive)",
  "name_en": "Numerals 3 to 10: counted noun genitive plural",
  "message_ar": "المعدود بعد الأعداد من 3 إلى 10 جمع مجرور (مضاف إليه): ثلاثةُ كتبٍ، لا ثلاثةُ كتابٍ ولا ثلاثةُ كتباً.",
  "message_en": "The noun counted by the numerals three to ten is a genitive plural, the second term of an idafa: thalathatu kutubin, not thalathatu kitabin and not thalathatu kutuban. Sab'u sayyaratin, ashratu rijalin.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-HINT-0003",
  "condition": "all(adjacent(w-1,w0),pos(w-1,noun),pos(w0,adjective),feat(w-1,number,singular),not(agrees(w-1,w0,gender)),not(all(feat(w-1,state,definite),adjacent(w-2,w-1),pos(w-2,noun))))",
  "action": "suggest(w0,\"form\",\"agree-gender(w-1)\")",
  "name_en": "Adjective agrees with noun in gender and number",
  "message_ar": "الصفة المفردة تطابق الموصوف المفرد في التذكير والتأنيث. وجمع غير العاقل تأتي صفته مفردة مؤنثة. الصفات التي تستوي فيها الصيغتان أو المختصة بالمؤنث لا تُعدّ خطأ. وتُستثنى الأسماء المذكرة المختومة بتاء مربوطة (خليفة، علّامة) وما جاء بعد مضاف إليه معرّف (قد تطابق الصفةُ المضافَ).",
  "message_en": "A singular adjective agrees with its singular noun in gender. A plural of things that are not persons takes a feminine singular adjective. Adjectives that have one form for both genders or only a feminine one are no error, nor are masculine nouns ending in ta marbuta (khalifa, allama), nor an adjective after a definite second term of an idafa, which may describe the first term. Baytun kabirun, madrasatun kabiratun.",
  "severity": "hint"
 },
 {
  "id": "RL-AR-HINT-0004",
  "condition": "all(governed-by(w-1,\"prep-simple\"),adjacent(w-1,w0),pos(w-1,noun),pos(w0,adjective),not(agrees(w-1,w0,state)))",
  "action": "suggest(w0,\"form\",\"agree-state(w-1)\")",
  "name_en": "Noun and adjective agree in definiteness",
  "message_ar": "الصفة تطابق الموصوف في التعريف والتنكير داخل المركب (البيتُ الكبيرُ / بيتٌ كبيرٌ). تُفحص القاعدة حيث يتعين المركب، أي بعد حرف الجر. الجملة الاسمية (البيتُ كبيرٌ) والحال لا تُعدّ خطأ.",
  "message_en": "An adjective agrees with its noun in definiteness inside the phrase (al-baytu l-kabiru, baytun kabirun). The rule is checked where the phrase is certain, after a preposition. A nominal sentence (al-baytu kabirun) and a circumstantial accusative are no error. Fi l-bayti l-kabiri.",
  "severity": "hint"
 },
 {
  "id": "RL-AR-NAHW-0001",
  "condition": "all(governed-by(w0,\"prep-simple\"),pos(w0,noun),case-marked(w0),not(feat(w0,case,genitive)))",
  "action": "require(w0,case,genitive);suggest(w0,\"ending\",\"kasra\")",
  "name_en": "Genitive after simple prepositions",
  "message_ar": "الاسم الواقع بعد حرف جر بسيط (من، إلى، عن، على، في، بـ، لـ، كـ، حتى ...) مجرور.",
  "message_en": "A noun after a simple preposition (min, ila, an, ala, fi, bi, li, ka, hatta and the others) is genitive. The kasra shows on a singular noun and a broken plural (fi l-bayti, min al-madrasati, ila buyutin), and ya takes the place of the vowel in the dual and the sound masculine plural (ala l-babayni, ma'a l-mu'allimina). The rule fires only where the ending the writer typed names another case. Jalasa l-waladu fi l-hadiqati.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0002",
  "condition": "all(group(w-1,\"inna\"),pos(w0,noun),feat(w0,case,nominative))",
  "action": "require(w0,case,accusative);suggest(w0,\"ending\",\"fatha\")",
  "name_en": "Accusative subject after inna and sisters",
  "message_ar": "الاسم الواقع بعد إنّ وأخواتها (إنّ، أنّ، كأنّ، لكنّ، ليت، لعلّ) منصوب (اسمها)، والخبر يبقى مرفوعاً.",
  "message_en": "The noun after inna and her sisters (inna, anna, ka'anna, lakinna, layta, la'alla) is accusative as their subject, and their predicate stays nominative. The sisters of inna govern the same way: inna t-taliba mujtahidun, la'alla l-jawwa jamilun, layta sh-shababa ya'udu. A noun typed with a damma right after the particle is the error the rule reports; a fronted prepositional phrase that stands before the subject is no error. Inna l-ilma nafi'un, ka'anna l-qamara misbahun, lakinna t-tariqa tawilun.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0003",
  "condition": "all(group(w-2,\"kana\"),khabar-of(w0,w-2),pos(w0,adjective),feat(w0,case,nominative))",
  "action": "require(w0,case,accusative);suggest(w0,\"ending\",\"fatha\")",
  "name_en": "Accusative predicate after kana and sisters",
  "message_ar": "خبر كان وأخواتها (كان، أصبح، أمسى، أضحى، ظلّ، بات، صار، ليس، ما زال ...) منصوب، واسمها مرفوع.",
  "message_en": "The predicate of kana and her sisters (kana, asbaha, amsa, adha, zalla, bata, sara, laysa, ma zala and the others) is accusative, and their subject is nominative. The subject of kana stays nominative and its adjective predicate takes fatha or fathatan: kana l-jawwu jamilan, asbaha l-waladu kabiran, laysa l-baytu qariban. The rule looks at an adjective predicate two words after the verb whose typed ending is a damma. Kana r-rajulu qawiyyan.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0004",
  "condition": "all(lemma(w-1,\"لَنْ\"),pos(w0,verb),feat(w0,tense,imperfect),mood-marked(w0),not(feat(w0,mood,subjunctive)))",
  "action": "require(w0,mood,subjunctive)",
  "name_en": "Subjunctive after لَنْ",
  "message_ar": "الفعل المضارع بعد «لن» منصوب (فتحة على آخره، وحذف النون في الأفعال الخمسة، ولا يتغير مع نون النسوة والفعل المقصور).",
  "message_en": "An imperfect verb after lan is subjunctive: a fatha on its last letter, the nun dropped in the five verbs, and no change with the feminine plural nun or a verb ending in alif maqsura. Lan yadhhaba, lan yaktubu with the nun of the five verbs dropped, lan yaktubna with the feminine nun kept.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0005",
  "condition": "all(lemma(w-1,\"لَمْ\"),pos(w0,verb),feat(w0,tense,imperfect),mood-marked(w0),not(feat(w0,mood,jussive)))",
  "action": "require(w0,mood,jussive)",
  "name_en": "Jussive after لَمْ",
  "message_ar": "الفعل المضارع بعد «لم» مجزوم: بالسكون، أو بحذف النون في الأفعال الخمسة، أو بحذف حرف العلة في المعتل الآخر، أو بحذف حرف المد في الأجوف.",
  "message_en": "An imperfect verb after lam is jussive: with sukun, by dropping the nun in the five verbs, by dropping the weak letter of a defective verb, or by shortening the long vowel of a hollow verb. Lam yadhhab, lam yaktubu, lam yarmi, lam yaqul are the jussive forms of these verbs. Lam yakhaf ar-rajulu min al-bahri.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0006",
  "condition": "all(lemma(w-1,\"لِ\"),not(clause-start(w-1)),pos(w0,verb),feat(w0,tense,imperfect),mood-marked(w0),feat(w0,mood,indicative))",
  "action": "require(w0,mood,subjunctive)",
  "name_en": "Subjunctive after the lam of reason",
  "message_ar": "الفعل المضارع بعد لام التعليل (لِـ بمعنى كي) منصوب بأن مضمرة؛ والخطأ الذي تنبّه عليه القاعدة هو الرفع (الضمة أو ثبوت نون الرفع). لا تنبّه على السكون لأنه صحيح بعد لام الأمر وهي تُكتب مثل لام التعليل. لا تنطبق على لام الأمر في أول الجملة ولا على لام التوكيد.",
  "message_en": "An imperfect verb after the lam of reason (li meaning kay) is subjunctive through an implied an; the error the rule points out is the indicative (a damma or a kept nun). It says nothing of a sukun, which is right after the lam of command, written like the lam of reason, and it does not apply to a lam of command at the start of a sentence nor to the lam of emphasis. Ji'tu li-adrusa.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0007",
  "condition": "all(lemma(w-1,\"أَنْ\"),pos(w0,verb),feat(w0,tense,imperfect),mood-marked(w0),not(feat(w0,mood,subjunctive)))",
  "action": "require(w0,mood,subjunctive)",
  "name_en": "Subjunctive after أَنْ",
  "message_ar": "الفعل المضارع بعد «أن» المصدرية منصوب. لا تنطبق القاعدة على «أنّ» المشددة ولا على الفعل الماضي بعد «أن» ولا على «أن» المخففة قبل السين وقد ولا على «أن» التفسيرية.",
  "message_en": "An imperfect verb after the infinitive particle an is subjunctive. The rule does not apply to anna with shadda, to a perfect verb after an, to the lightened an before sa and qad, nor to the explanatory an. Uridu an aktuba: the verb after an takes fatha.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0008",
  "condition": "all(any(lemma(w-1,\"لَنْ\"),lemma(w-1,\"لَمْ\"),lemma(w-1,\"أَنْ\"),group(w-1,\"sub\"),group(w-1,\"jus\")),pos(w0,verb),class(w0,verb-five),final-nun(w0))",
  "action": "require(w0,mood,\"nun dropped\");suggest(w0,\"ending\",\"drop-nun\")",
  "name_en": "Five verbs: the nun by mood",
  "message_ar": "في الأفعال الخمسة تثبت النون في الرفع وتُحذف في النصب والجزم. أما نون النسوة (يكتبن) فضمير لا تُحذف.",
  "message_en": "In the five verbs the nun stays in the indicative and is dropped in the subjunctive and the jussive. The feminine plural nun (yaktubna) is a pronoun and is never dropped. Yaktubuna in the indicative, lan yaktubu and lam yaktubu in the subjunctive and jussive.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0009",
  "condition": "all(any(class(w0,dual),class(w0,sound-m-plural)),case-marked(w0),not(case-form-fits-role(w0)))",
  "action": "require-form(w0,\"role-case\");suggest(w0,\"ending\",\"by-role\")",
  "name_en": "Dual and sound masculine plural endings by role",
  "message_ar": "المثنى وجمع المذكر السالم يُرفعان بالألف والواو (ـانِ / ـونَ) ويُنصبان ويُجران بالياء (ـيْنِ / ـينَ)، وتأتي الياء في اسم إنّ والمفعول وبعد حروف الجر.",
  "message_en": "The dual and the sound masculine plural are nominative with alif and waw (-ani, -una) and accusative and genitive with ya (-ayni, -ina); the ya stands for the subject of inna, for the object and after prepositions. Ra'aytu l-mu'allimina and sallamtu ala t-talibayni are right; ra'aytu l-mu'allimuna is not.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0010",
  "condition": "all(role(w0,first-term),any(feat(w0,state,definite),feat(w0,tanwin,yes)),not(false-idafa(w0)))",
  "action": "suggest(w0,\"form\",\"drop-article-and-tanwin\")",
  "name_en": "First term of an idafa has no ال and no tanwin",
  "message_ar": "المضاف لا تدخله «ال» ولا ينوَّن: كتابُ الطالبِ، لا الكتابُ الطالبِ ولا كتابٌ الطالبِ. أما الإضافة غير المحضة بصفة تحتفظ بـ «ال» (الحسنُ الوجهِ) فجائزة.",
  "message_en": "The first term of an idafa takes neither the article nor tanwin: kitabu t-talibi, not al-kitabu t-talibi nor kitabun at-talibi. An improper idafa with an adjective that keeps the article (al-hasanu l-wajhi) is allowed. The first term takes its definiteness from the second.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0011",
  "condition": "all(role(w0,second-term),case-marked(w0),not(feat(w0,case,genitive)))",
  "action": "require(w0,case,genitive);suggest(w0,\"ending\",\"kasra\")",
  "name_en": "Second term of an idafa is genitive",
  "message_ar": "المضاف إليه مجرور دائماً: كتابُ الطالبِ. والصفة التي تصف المضاف تتبعه في إعرابه فلا تُعدّ خطأ.",
  "message_en": "The second term of an idafa is always genitive: kitabu t-talibi. An adjective describing the first term follows that term's case and is no error. Bab al-bayti, not bab al-baytu.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0101",
  "condition": "all(class(w0,dual),not(enclitic-follows(w0,PRONOUN)),any(word-ends(\"نَ\"),word-ends(\"نُ\")))",
  "action": "flag(\"dual-nun-vowel\");suggest(w0,\"ending\",\"نِ\")",
  "name_en": "Dual nun has kasra",
  "message_ar": "نون المثنى مكسورة، ولا يكفي آخر الرسم لإثبات التثنية.",
  "message_en": "The nun of the dual has kasra, and the written ending alone does not prove a dual. The right endings are -ani in the nominative and -ayni in the accusative and genitive, both with a kasra on the nun: al-kitabani, al-kitabayni. Ja'a r-rajulani.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0102",
  "condition": "all(any(pos(w0,noun),pos(w0,adjective)),not(word-starts(\"ال\")),any(feat(w+1,case,genitive),all(class(w+1,dual),word-ends(w+1,\"يْنِ\"))),any(ends-with(w0,\"بُا\"),ends-with(w0,\"بِا\"),ends-with(w0,\"تُا\"),ends-with(w0,\"تِا\"),ends-with(w0,\"ثُا\"),ends-with(w0,\"ثِا\"),ends-with(w0,\"جُا\"),ends-with(w0,\"جِا\"),ends-with(w0,\"حُا\"),ends-with(w0,\"حِا\"),ends-with(w0,\"خُا\"),ends-with(w0,\"خِا\"),ends-with(w0,\"دُا\"),ends-with(w0,\"دِا\"),ends-with(w0,\"ذُا\"),ends-with(w0,\"ذِا\"),ends-with(w0,\"رُا\"),ends-with(w0,\"رِا\"),ends-with(w0,\"زُا\"),ends-with(w0,\"زِا\"),ends-with(w0,\"سُا\"),ends-with(w0,\"سِا\"),ends-with(w0,\"شُا\"),ends-with(w0,\"شِا\"),ends-with(w0,\"صُا\"),ends-with(w0,\"صِا\"),ends-with(w0,\"ضُا\"),ends-with(w0,\"ضِا\"),ends-with(w0,\"طُا\"),ends-with(w0,\"طِا\"),ends-with(w0,\"ظُا\"),ends-with(w0,\"ظِا\"),ends-with(w0,\"عُا\"),ends-with(w0,\"عِا\"),ends-with(w0,\"غُا\"),ends-with(w0,\"غِا\"),ends-with(w0,\"فُا\"),ends-with(w0,\"فِا\"),ends-with(w0,\"قُا\"),ends-with(w0,\"قِا\"),ends-with(w0,\"كُا\"),ends-with(w0,\"كِا\"),ends-with(w0,\"لُا\"),ends-with(w0,\"لِا\"),ends-with(w0,\"مُا\"),ends-with(w0,\"مِا\"),ends-with(w0,\"نُا\"),ends-with(w0,\"نِا\"),ends-with(w0,\"هُا\"),ends-with(w0,\"هِا\"),ends-with(w0,\"وُا\"),ends-with(w0,\"وِا\"),ends-with(w0,\"يُا\"),ends-with(w0,\"يِا\"),ends-with(w0,\"ءُا\"),ends-with(w0,\"ءِا\")))",
  "action": "flag(\"construct-dual-ending\");suggest(w0,\"ending\",\"َا\")",
  "name_en": "Construct dual pre-alif vowel",
  "message_ar": "تحذف نون المثنى والجمع للإضافة وتبقى علامة الإعراب، وقبل ألف المثنى فتحة.",
  "message_en": "The nun of the dual and the plural is dropped in an idafa and the case ending stays; the letter before the dual alif has fatha. Kitaba t-talibi, with the nun dropped, keeps the fatha before the alif of the dual. Ja'a kitaba t-talibi.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0103",
  "condition": "all(any(lemma(\"اثنان\"),lemma(\"اثنتان\")),any(word-ends(\"نَ\"),word-ends(\"نُ\")))",
  "action": "flag(\"annexed-dual-nun-vowel\");suggest(w0,\"ending\",\"نِ\")",
  "name_en": "Nun vowel in the lexical dual annexes",
  "message_ar": "اثنان واثنتان ملحقان بالمثنى ونونهما مكسورة، وكلا وكلتا تعربان إعرابه إذا أضيفتا إلى ضمير فقط.",
  "message_en": "Ithnani and ithnatani are treated as duals and their nun has kasra; kila and kilta take the dual's endings only when annexed to a pronoun. Ithnani and ithnatani keep their nun with kasra in every case.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0104",
  "condition": "all(class(w0,sound-m-plural),not(enclitic-follows(w0,PRONOUN)),any(word-ends(\"نِ\"),word-ends(\"نُ\")))",
  "action": "flag(\"sound-m-plural-nun-vowel\");suggest(w0,\"ending\",\"نَ\")",
  "name_en": "Sound masculine plural nun has fatha",
  "message_ar": "نون جمع المذكر السالم مفتوحة، وعلامة الإعراب الواو أو الياء، وتسقط النون للإضافة.",
  "message_en": "The nun of the sound masculine plural has fatha, the case is shown by waw or ya, and the nun is dropped in an idafa. The right endings are -una in the nominative and -ina in the accusative and genitive, both with a fatha on the nun: al-mu'allimuna, al-mu'allimina. Ja'a l-muhandisuna.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0105",
  "condition": "all(any(lemma(\"عشرون\"),lemma(\"ثلاثون\"),lemma(\"أربعون\"),lemma(\"خمسون\"),lemma(\"ستون\"),lemma(\"سبعون\"),lemma(\"ثمانون\"),lemma(\"تسعون\")),any(word-ends(\"نِ\"),word-ends(\"نُ\")))",
  "action": "flag(\"decade-nun-vowel\");suggest(w0,\"ending\",\"نَ\")",
  "name_en": "Decade numeral nun has fatha",
  "message_ar": "ألفاظ العقود ملحقة بجمع المذكر السالم ونونها مفتوحة، وأولو وذوو ملازمتان للإضافة بلا نون.",
  "message_en": "The decade numerals are treated as sound masculine plurals and their nun has fatha; ulu and dhawu are always annexed and have no nun. Ishruna, thalathuna and the other decades keep a fatha on their nun in every case: ishruna kitaban, bi-ishrina kitaban.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0106",
  "condition": "all(any(class(w0,dual),class(w0,sound-m-plural)),enclitic-follows(w0,PRONOUN),any(word-ends(\"يُ\"),word-ends(\"يُّ\"),word-ends(\"يِّ\"),all(word-ends(\"يِ\"),not(word-starts(w+1,\"ال\")))))",
  "action": "flag(\"possessive-dual-plural-ya\");suggest(w0,\"ending\",\"fatha-on-possessive-ya\")",
  "name_en": "Possessive dual and plural final ya vowel",
  "message_ar": "تبقى ألف المثنى في الرفع، وتدغم الياءان في نصب المثنى وجره وفي الجمع، وتفتح ياء المتكلم هنا.",
  "message_en": "The dual alif stays in the nominative, the two ya letters merge in the dual's accusative and genitive and in the plural, and the speaker's ya takes fatha here. Mu'allimiyya and kitabaya are the right forms.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0107",
  "condition": "all(class(w0,five-nouns),feat(w0,state,construct),feat(w0,number,singular),not(all(enclitic-follows(w0,PRONOUN),word-ends(\"ي\"))),any(ends-with(w0,\"بَو\"),ends-with(w0,\"بِو\"),ends-with(w0,\"خَو\"),ends-with(w0,\"خِو\"),ends-with(w0,\"مَو\"),ends-with(w0,\"مِو\"),ends-with(w0,\"ذَو\"),ends-with(w0,\"ذِو\"),ends-with(w0,\"فَو\"),ends-with(w0,\"فِو\"),ends-with(w0,\"نَو\"),ends-with(w0,\"نِو\")))",
  "action": "flag(\"six-nouns-waw-vowel\");suggest(w0,\"ending\",\"ُو\")",
  "name_en": "Six nouns nominative waw support vowel",
  "message_ar": "تسبق واو الرفع ضمة، ويشترط الإفراد والتكبير والإضافة إلى غير ياء المتكلم، وحذف ميم فو، وذو بمعنى صاحب؛ والإتمام في هن قليل.",
  "message_en": "The nominative waw has a damma before it. The six nouns take it when singular, not diminutive and annexed to anything but the speaker's ya; fu drops its mim, dhu means owner; the full form of hanu is rare. Abuka, akhuhu and dhu malin are the nominative forms.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0108",
  "condition": "all(word-is(\"آباء\"),role(w0,object),any(word-ends(\"ءُ\"),word-ends(\"ءِ\")))",
  "action": "flag(\"six-noun-broken-plural\");suggest(w0,\"ending\",\"fatha\")",
  "name_en": "Broken plural of father takes ordinary accusative",
  "message_ar": "جمع التكسير من الأسماء الستة يعرب بالحركات، ولا تلحقه حروف إعراب المفرد المستوفي للشروط.",
  "message_en": "A broken plural of one of the six nouns takes ordinary vowels, not the letters of the singular that meets the conditions. Aba'un is accusative with fatha: ra'aytu l-aba'a.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0109",
  "condition": "all(word-is(\"أبك\"),role(w0,predicate),word-is(w-1,\"هذا\"),any(ends-with(w0,\"بَ\"),ends-with(w0,\"بِ\")))",
  "action": "flag(\"naqs-predicate-vowel\");suggest(w0,\"ending\",\"damma-before-pronoun\")",
  "name_en": "Explicit wrong vowel in the accepted naqs variant",
  "message_ar": "لغة النقص وجه قليل مقبول، وفي هذا أبك تكون الباء مضمومة لرفع الخبر، ولا تجب زيادة الواو في هذا الوجه.",
  "message_en": "The shortened form is an accepted minor variant; in hadha abuka the ba has damma for the nominative predicate, and this variant needs no added waw. Hadha abuka is the common form.",
  "severity": "hint"
 },
 {
  "id": "RL-AR-NAHW-0110",
  "condition": "all(class(w0,sound-f-plural),feat(w0,state,definite),any(role(w0,object),all(clause-start(w-1),word-is(w-1,\"اجْمَعِ\"))),any(word-ends(\"تَ\"),word-ends(\"تُ\")))",
  "action": "flag(\"sound-f-plural-accusative\");suggest(w0,\"ending\",\"kasra\")",
  "name_en": "Definite sound feminine plural object has kasra",
  "message_ar": "جمع المؤنث السالم منصوب بالكسرة نيابة عن الفتحة، بشرط زيادة الألف والتاء أو ثبوت الإلحاق.",
  "message_en": "The sound feminine plural is accusative with kasra in place of fatha, provided its alif and ta are added letters or it is counted as such a plural. Ra'aytu t-talibati, with kasra.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0111",
  "condition": "all(role(w0,object),word-is(\"أوقاتا\"),word-ends(\"تٍا\"))",
  "action": "flag(\"broken-plural-not-sound-f\");suggest(w0,\"ending\",\"ordinary-accusative\")",
  "name_en": "Broken plural lookalikes do not take sound plural kasra",
  "message_ar": "أوقات جمع تكسير آخره ألف وتاء وتاؤه أصلية، فنصبه بالفتحة لا بالكسرة، ولا يكفي آخر الرسم لإثبات جمع المؤنث السالم.",
  "message_en": "Awqat is a broken plural ending in alif and ta whose ta is a root letter, so its accusative has fatha, not kasra; the written ending alone does not prove a sound feminine plural. Qadaytu awqatan tayyibatan.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0112",
  "condition": "all(class(w0,sound-m-plural),word-is(w+1,\"الاثنين\"),adjacent(w0,w+1),word-ends(\"ينَ\"),not(agrees(w0,w+1,number)))",
  "action": "flag(\"dual-plural-reading-contradiction\");suggest(w0,\"ending\",\"َيْنِ\")",
  "name_en": "Explicit plural reading contradicts following ithnayn",
  "message_ar": "رسم ين وحده لا يحسم العدد، وإنما ينبه هنا على قراءة الجمع إذا ناقضتها كلمة الاثنين التابعة لها.",
  "message_en": "The written ending -yn alone does not settle the number; the rule only points at a plural reading contradicted by the following word al-ithnayni. The dual reading al-ithnayni agrees with a dual noun before it.",
  "severity": "hint"
 },
 {
  "id": "RL-AR-NAHW-0113",
  "condition": "all(class(w0,noun-diptote),not(any(class(w0,defective-diptote),class(w0,maqsur-diptote))),not(word-starts(\"ال\")),not(feat(w0,state,construct)),any(feat(w0,state,indefinite),pos(w0,proper-noun),all(pos(w+1,adjective),feat(w+1,tanwin,yes))),governed-by(w0,\"prep-simple\"),case-marked(w0),any(feat(w0,case,nominative),feat(w0,case,genitive),feat(w0,tanwin,yes)))",
  "action": "flag(\"bare-diptote-genitive\");suggest(w0,\"ending\",\"fatha\")",
  "name_en": "Bare diptote genitive is fatha",
  "message_ar": "يجر الممنوع من الصرف بالفتحة بلا تنوين إذا خلا من أل والإضافة، وتعود الكسرة مع أل أو الإضافة.",
  "message_en": "A diptote without the article or an idafa is genitive with fatha and no tanwin; with the article or in an idafa the kasra returns. Marartu bi-masajida kathiratin: the diptote after a preposition takes fatha, while fi l-masajidi takes kasra.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0114",
  "condition": "all(class(w0,defective-diptote),feat(w0,state,indefinite),not(enclitic-follows(w0,PRONOUN)),not(word-ends(\"ي\")),feat(w0,tanwin,yes),any(feat(w0,case,nominative),feat(w0,case,accusative)))",
  "action": "flag(\"defective-diptote-compensation\");suggest(w0,\"ending\",\"kasratan\")",
  "name_en": "Compensatory tanwin of defective diptotes",
  "message_ar": "تنوين معان وجوار في الرفع والجر تنوين عوض بكسرتين، وتثبت الياء في النصب مفتوحة بلا تنوين.",
  "message_en": "The tanwin of ma'anin and jawarin in the nominative and genitive is the compensating tanwin with two kasras, and the ya appears in the accusative with fatha and without tanwin. Hadhihi jawarin, marartu bi-jawarin, ra'aytu jawariya.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0115",
  "condition": "all(pos(w0,verb),any(word-is(\"يزرعون\"),word-is(\"تزرعون\"),word-is(\"يحضرون\"),word-is(\"تحضرون\"),word-is(\"يراقبون\"),word-is(\"تراقبون\"),word-is(\"يرممون\"),word-is(\"ترممون\"),word-is(\"يفرزون\"),word-is(\"تفرزون\")),any(word-ends(\"ونِ\"),word-ends(\"ونُ\")))",
  "action": "flag(\"five-verbs-indicative-nun-vowel\");suggest(w0,\"ending\",\"ونَ\")",
  "name_en": "Retained plural indicative nun vowel",
  "message_ar": "تثبت نون الأفعال الخمسة في الرفع وتحذف في النصب والجزم، ونون جمع المذكر هنا مفتوحة، ولا تحذف نون النسوة.",
  "message_en": "The nun of the five verbs stays in the indicative and is dropped in the subjunctive and jussive; the plural nun has fatha here, and the feminine plural nun is never dropped. Yazra'una with fatha on the nun.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0116",
  "condition": "all(pos(w0,verb),any(word-is(\"لتسألن\"),all(word-is(\"تسألن\"),word-is(w-1,\"لَ\"))),any(word-ends(\"نُّ\"),word-ends(\"نِّ\")))",
  "action": "flag(\"emphatic-nun-vowel\");suggest(w0,\"ending\",\"نَّ\")",
  "name_en": "Emphatic nun must not be treated as indicative nun",
  "message_ar": "نون التوكيد الثقيلة مفتوحة، وقد تحذف نون الرفع لتوالي الأمثال مع بقاء الرفع، ومع نون الوقاية تجوز ثلاثة أوجه: الإثبات والإدغام والحذف.",
  "message_en": "The heavy emphatic nun has fatha; the indicative nun may be dropped before it to avoid three nuns while the verb stays indicative, and with the protecting nun three forms are allowed: keeping, merging and dropping. La-tas'alunna with fatha on the doubled nun.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0117",
  "condition": "all(pos(w0,verb),lemma(w-1,\"لم\"),word-is(\"يسع\"),any(word-ends(\"عُ\"),word-ends(\"عِ\")))",
  "action": "flag(\"jussive-deleted-alif-vowel\");suggest(w0,\"ending\",\"fatha\")",
  "name_en": "Residual fatha after jussive alif deletion",
  "message_ar": "يجزم يسعى بحذف الألف وتبقى الفتحة على العين، ولا تقاس واو الجماعة على حرف العلة الأصلي.",
  "message_en": "Yas'a in the jussive drops its alif and the fatha stays on the ayn; the waw of the plural is not treated like a weak root letter. Lam yas'a: the alif is dropped and the fatha on the ayn tells of it.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0118",
  "condition": "all(pos(w0,verb),feat(w0,tense,imperfect),lemma(w-1,\"لن\"),singular-slot(w0),radical-final(w0),any(word-ends(\"وُ\"),word-ends(\"وِ\"),word-ends(\"وْ\"),word-ends(\"يُ\"),word-ends(\"يِ\"),word-ends(\"يْ\")))",
  "action": "flag(\"weak-subjunctive-fatha\");suggest(w0,\"ending\",\"fatha\")",
  "name_en": "Visible subjunctive fatha on radical waw and ya",
  "message_ar": "تظهر فتحة النصب على الواو والياء في المضارع المعتل الآخر، وتقدر على الألف للتعذر.",
  "message_en": "The subjunctive fatha shows on the waw and ya of an imperfect verb with a weak last letter and is only implied on an alif, which cannot carry it. Lan yad'uwa, lan yarmiya and lan yakhsha.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0119",
  "condition": "all(class(w0,defective-noun),feat(w0,state,definite),role(w0,subject),any(word-ends(\"يُ\"),word-ends(\"يِ\"),word-ends(\"يَ\")))",
  "action": "flag(\"estimated-defective-nominative\");suggest(w0,\"ending\",\"ِي\")",
  "name_en": "Estimated nominative on a definite defective noun",
  "message_ar": "تقدر ضمة الرفع على ياء المنقوص للثقل، وتظهر فتحة النصب، وتقدر حركات المقصور كلها للتعذر.",
  "message_en": "The nominative damma is implied on the ya of a defective noun because it is heavy, the accusative fatha shows, and all vowels of a noun ending in alif maqsura are implied because the alif cannot carry them. Ja'a l-qadi, ra'aytu l-qadiya, marartu bi-l-qadi.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0121",
  "condition": "any(all(word-is(\"أحد\"),lemma(w-1,\"من\"),lemma(w-4,\"ما\"),any(word-ends(\"دٌ\"),word-ends(\"دً\"))),all(word-is(\"غافل\"),word-is(w-1,\"بِ\"),lemma(w-3,\"ليس\"),any(word-ends(\"لٌ\"),word-ends(\"لً\"))))",
  "action": "flag(\"extra-preposition-surface-case\");suggest(w0,\"ending\",\"kasratan\")",
  "name_en": "Surface genitive under an extra preposition",
  "message_ar": "المجرور بحرف زائد مجرور لفظا وله محل بحسب موقعه، فلا تخلط كسرة اللفظ برفع المحل أو نصبه.",
  "message_en": "A noun after an extra preposition is genitive in form and has the case of its place in the sentence, so the kasra of its form is not to be confused with its nominative or accusative place. Ma ja'a min ahadin: ahad is genitive in form and the subject in its place.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-NAHW-0122",
  "condition": "all(any(word-is(\"هؤلاء\"),word-is(\"بهؤلاء\")),any(word-ends(\"ءُ\"),word-ends(\"ءَ\")))",
  "action": "flag(\"indeclinable-demonstrative-ending\");suggest(w0,\"ending\",\"kasra\")",
  "name_en": "Fixed kasra of haulai survives syntactic position",
  "message_ar": "هؤلاء مبني على الكسر، ويتغير محله دون حركة بنائه، ويتبع البدل محله؛ ولا يعامل هذان هنا معاملة ثابت الآخر.",
  "message_en": "Ha'ula'i is built on kasra; its place in the sentence changes but not its fixed vowel, and an apposition follows its place; hadhani is not treated here as a word with a fixed ending. Ja'a ha'ula'i, ra'aytu ha'ula'i, marartu bi-ha'ula'i.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-SARF-0001",
  "condition": "all(pos(w0,verb),any(class(w0,verb-hollow-w),class(w0,verb-hollow-y),class(w0,verb-hollow-a)),feat(w0,mood,jussive),singular-or-feminine-plural-slot(w0),long-vowel-kept(w0))",
  "action": "suggest(w0,\"form\",\"shorten-long-vowel\")",
  "name_en": "Hollow verb: jussive shortening",
  "message_ar": "الفعل الأجوف المجزوم يحذف حرف العلة لالتقاء الساكنين: لم يَقُلْ (لا لم يقولْ)، لم يَبِعْ، لم يَنَمْ، لم يَخَفْ. ويبقى حرف العلة مع الضمائر المتحركة (لم يقولوا).",
  "message_en": "A hollow verb in the jussive drops its weak letter where two vowelless letters would meet: lam yaqul (not lam yaqulu without the vowel), lam yabi', lam yanam, lam yakhaf. The weak letter stays with the vowelled pronouns (lam yaqulu). Lam yanam al-waladu.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-SARF-0002",
  "condition": "all(pos(w0,verb),any(class(w0,verb-defective-w),class(w0,verb-defective-y),class(w0,verb-defective-a)),feat(w0,mood,jussive),singular-slot(w0),weak-letter-kept(w0))",
  "action": "suggest(w0,\"form\",\"drop-final-weak-letter\")",
  "name_en": "Defective verb: jussive drops the weak letter",
  "message_ar": "الفعل الناقص المجزوم في الإفراد يحذف آخره: لم يَرْمِ، لم يَدْعُ، لم يَخْشَ، لا تَنْسَ. ويعود حرف العلة مع الضمائر (لم يرموا، لم ترمي).",
  "message_en": "A defective verb in the singular jussive drops its last letter: lam yarmi, lam yad'u, lam yakhsha, la tansa. The weak letter comes back with the pronouns (lam yarmu, lam tarmi). Lam yad'u r-rajulu.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-SARF-0003",
  "condition": "all(pos(w0,verb),verb-form(w0,VIII),first-radical-in(w0,\"صضطظزدذ\"),infix-ta-unassimilated(w0))",
  "action": "suggest(w0,\"spelling\",\"assimilate-infixed-ta\")",
  "name_en": "Form VIII: assimilation of the infixed tā'",
  "message_ar": "في وزن افتعل تُبدل تاء الافتعال طاءً بعد الصاد والضاد (اصطبر، اضطرب، اصطفى)، وتُدغم بعد الطاء والظاء (اطّلع)، وتصير دالاً بعد الزاي (ازدحم، ازدهر)، وتُدغم بعد الدال والذال (ادّعى).",
  "message_en": "In the form ifta'ala the infixed ta becomes ta with emphasis after sad and dad (istabara, idtaraba, istafa), merges after ta and za (ittala'a), becomes dal after zay (izdahama, izdahara) and merges after dal and dhal (idda'a). Idtaraba l-bahru.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-SARF-0004",
  "condition": "all(pos(w0,verb),any(class(w0,verb-hollow-w),class(w0,verb-hollow-y),class(w0,verb-hollow-a)),feat(w0,tense,perfect),consonant-suffix(w0),long-vowel-kept(w0))",
  "action": "suggest(w0,\"form\",\"shorten-long-vowel\")",
  "name_en": "Hollow perfect: shortening before a consonant suffix",
  "message_ar": "الفعل الأجوف الماضي تُحذف ألفه قبل ضمائر الرفع الساكنة ويُضم أو يُكسر أوله: قلتُ (لا قالتُ)، بعتُ، خِفنا، نمتُ، صمتَ، زرتم. ويبقى حرف العلة مع ضمائر الغائب (قالتْ، قالوا).",
  "message_en": "A hollow perfect verb drops its alif before the vowelless subject pronouns and its first letter takes damma or kasra: qultu (not qaltu), bi'tu, khifna, nimtu, sumta, zurtum. The weak letter stays with the third-person pronouns (qalat, qalu). Qultu l-haqqa.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-SARF-0216",
  "condition": "all(enclitic-follows(w0,PRONOUN),any(ends-with(w0,\"يْهُ\"),ends-with(w0,\"يْهُمَا\"),ends-with(w0,\"يْهُمْ\"),ends-with(w0,\"يْهُنَّ\")))",
  "action": "flag(\"pronominal-ha-vowel\");suggest(w0,\"enclitic-vowel\",\"kasra-on-ha\")",
  "name_en": "Pronominal ha after explicitly sakin ya",
  "message_ar": "تكسر هاء الضمير بعد الياء الساكنة، ولا يغير التنبيه حروف الكلمة.",
  "message_en": "The ha of the pronoun has kasra after a vowelless ya, and the particle of attention does not change the letters of the word. Alayhi and ilayhi are read with kasra on the ha: alayhi, alayhima, alayhim, alayhinna.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-SARF-0217",
  "condition": "any(word-is(w0,\"لِهُ\"),word-is(w0,\"لِهُمَا\"),word-is(w0,\"لِهُمْ\"),word-is(w0,\"لِهُنَّ\"))",
  "action": "flag(\"prepositional-lam-vowel\");suggest(w0,\"clitic-vowel\",\"fatha-except-kasra-before-first-person-ya\")",
  "name_en": "Prepositional lam before attached pronouns",
  "message_ar": "لام الجر مفتوحة مع الضمائر غير ياء المتكلم، ومكسورة مع الياء.",
  "message_en": "The lam of the preposition has fatha before the pronouns other than the speaker's ya, and kasra before the ya. Lahu, lahuma, lahum and lahunna have a fatha on the lam, while li with the speaker's ya keeps its kasra.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-SPELL-0001",
  "condition": "all(pos(w0,verb),any(feat(w0,person,\"3\"),feat(w0,person,\"2\")),feat(w0,number,plural),feat(w0,gender,masculine),any(feat(w0,tense,perfect),feat(w0,mood,subjunctive),feat(w0,mood,jussive),feat(w0,mood,imperative)),ends-with(w0,\"و\"),not(radical-final(w0)))",
  "action": "suggest(w0,\"spelling\",\"add-final-alif\")",
  "name_en": "Silent alif after the plural waw of verbs",
  "message_ar": "تُكتب ألف بعد واو الجماعة في الماضي والمنصوب والمجزوم والأمر: كتبوا، لم يكتبوا. ولا تُكتب بعد واو أصلية (يدعو) ولا في المضارع المرفوع (يكتبون) ولا في الأسماء (مهندسو).",
  "message_en": "An alif is written after the plural waw of a perfect, subjunctive, jussive or imperative verb: katabu, lam yaktubu. It is not written after a root waw (yad'u), in the indicative imperfect (yaktubuna) nor in nouns (muhandisu). Compare katabu and lam yaktubu, which take the alif, with yad'u and yaktubuna, which do not.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-SPELL-0002",
  "condition": "all(ends-with(w0,\"ة\"),enclitic-follows(w0,PRONOUN))",
  "action": "suggest(w0,\"spelling\",\"ta-marbuta-to-ta\")",
  "name_en": "Tā' marbūṭa becomes tā' before a pronoun suffix",
  "message_ar": "الاسم المنتهي بتاء مربوطة تُكتب تاؤه مفتوحة (ت) عند اتصال الضمير به: مدرستُه، سيارتُها، حقيبتي.",
  "message_en": "A noun ending in ta marbuta writes an open ta when a pronoun is attached to it: madrasatuhu, sayyaratuha, haqibati. Madrasatuna kabiratun.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-SPELL-0003",
  "condition": "all(feat(w0,case,accusative),feat(w0,state,indefinite),not(feat(w0,declension,diptote)),tanwin-fatha-misplaced(w0))",
  "action": "suggest(w0,\"spelling\",\"tanwin-fatha-with-alif-unless-ta-marbuta-or-alif-hamza\")",
  "name_en": "Tanwin fatha and the alif seat",
  "message_ar": "المنصوب النكرة يُكتب بتنوين فتح مع ألف (كتاباً، بيتاً، جزءاً) إلا بعد التاء المربوطة وبعد ألف وهمزة (ماءً) وفي المقصور (فتًى). يُبلَّغ عن الألف الناقصة أو الزائدة.",
  "message_en": "An indefinite accusative is written with the fatha tanwin and an alif (kitaban, baytan, juz'an), except after ta marbuta, after alif and hamza (ma'an) and in nouns ending in alif maqsura (fatan). A missing or an extra alif is reported. Qara'tu kitaban wa-jaridatan.",
  "severity": "warning"
 },
 {
  "id": "RL-AR-SPELL-0214",
  "condition": "any(ends-with(w0,\"ةًا\"),ends-with(w0,\"أًا\"),ends-with(w0,\"اءًا\"))",
  "action": "flag(\"tanwin-support-alif-forbidden\");suggest(w0,\"spelling\",\"omit-support-alif\")",
  "name_en": "Explicit tanwin before forbidden support alif",
  "message_ar": "لا تزاد ألف الدعم بعد التاء المربوطة أو الهمزة على ألف أو الهمزة المسبوقة بألف أو الألف المقصورة.",
  "message_en": "No support alif is added after ta marbuta, after a hamza on an alif, after a hamza that follows an alif, nor after an alif maqsura. Madrasatan, jaza'an and ma'an are written without a second alif after the tanwin. Juz'an and fatan as well.",
  "severity": "warning"
 }
]
)TABLE";
    // The text has static storage, so the view stays valid for the whole run and callers need no
    // copy. It ends with a line break after the closing bracket, which the reader accepts as white
    // space; anything else added there would make the parse fail.
    return kTable;
}

}
