/*
 * Turns a fixed table of titles, categories, tags and texts into the starter Prompt list. The list
 * is built on the first prompts() call and cached in the instance. Each prompt gets a fresh id and
 * the current time from the injected sources, plus a display order that follows table position.
 */
#include "library/BuiltInPrompts.h"

#include <string_view>
#include <vector>

namespace quorvel {

namespace {

// One prompt as literal text. The string_views point into string literals, so they stay valid for
// the whole run.
struct Row {
    std::string_view title;
    std::string_view category;
    std::vector<std::string_view> tags;
    std::string_view content;
};

// clang-format off
const Row kRows[] = {
    {"Ultrathink",
     "Deep Thinking",
     {"deep-thinking", "claude-code", "reasoning"},
     "Ultrathink. Engage maximum reasoning depth for complex architectural decisions, system design, and intractable problems."},
    {"Chain of Thought",
     "Deep Thinking",
     {"reasoning", "cot", "systematic"},
     "Show your work step-by-step. Make each logical step explicit and verify conclusions as you go."},
    {"Step-by-Step",
     "Deep Thinking",
     {"reasoning", "systematic", "planning"},
     "Think step-by-step. Break down this problem into logical phases and solve each systematically using chain-of-thought reasoning."},
    {"Deep Analysis",
     "Deep Thinking",
     {"analysis", "deep-thinking", "critical"},
     "Analyze deeply. What assumptions am I making? What edge cases exist? What could go wrong? Challenge every assumption."},
    {"SOLID Principles",
     "Code Quality",
     {"solid", "principles", "quality", "architecture"},
     "Apply SOLID principles. Write modular, maintainable code with clear responsibilities, extensible design, and proper abstractions."},
    {"Clean Code",
     "Code Quality",
     {"clean-code", "readability", "quality"},
     "Write clean, readable code. Use meaningful names, small functions, and clear abstractions. Code should be self-documenting."},
    {"Refactor with Patterns",
     "Code Quality",
     {"refactoring", "patterns", "improvement"},
     "Identify code smells and apply appropriate design patterns. Improve structure without changing behavior, keeping tests passing throughout."},
    {"Error Handling",
     "Code Quality",
     {"errors", "defensive", "validation", "quality"},
     "Handle errors gracefully. Validate inputs, fail fast with clear messages, catch and recover appropriately, and never silence errors."},
    {"Test-Driven Development",
     "Testing",
     {"testing", "tdd", "quality"},
     "Follow TDD: write failing tests first, implement minimal code to pass, then refactor. Ensure comprehensive coverage."},
    {"Comprehensive Testing",
     "Testing",
     {"testing", "coverage", "quality-assurance"},
     "Test comprehensively. Write unit tests, integration tests, edge case tests, error handling tests, and performance tests. Aim for high coverage and real-world scenarios."},
    {"Edge Case Analysis",
     "Testing",
     {"testing", "edge-cases", "risk-analysis"},
     "Identify edge cases, failure modes, and corner cases. Consider: null/empty inputs, boundaries, concurrency, errors, performance limits, and security vulnerabilities."},
    {"Systematic Debug",
     "Debugging",
     {"debugging", "troubleshooting", "systematic"},
     "Debug systematically. Reproduce the issue, isolate the root cause (not symptoms), verify the fix, and prevent regression with tests."},
    {"Senior Code Review",
     "Review",
     {"code-review", "quality", "feedback"},
     "Review as a senior engineer. Evaluate code quality, architecture, performance, security, maintainability, and test coverage. Be critical but constructive with actionable feedback."},
    {"Self-Critique",
     "Review",
     {"reflexion", "self-improvement", "iteration"},
     "Self-critique (Reflexion pattern). Generate initial solution, evaluate it critically for flaws/improvements, then refine based on your own feedback. Iterate until optimal."},
    {"System Architecture",
     "Architecture",
     {"architecture", "design", "planning"},
     "Design system architecture first. Consider scalability, maintainability, extensibility, trade-offs, and future requirements. Document key decisions and alternatives evaluated."},
    {"Design Patterns",
     "Architecture",
     {"patterns", "design", "architecture"},
     "Apply design patterns appropriately. Identify which patterns solve this problem (Factory, Observer, Strategy, etc.), explain trade-offs, and implement cleanly."},
    {"Trade-offs Evaluator",
     "Architecture",
     {"trade-offs", "analysis", "decision-making"},
     "Evaluate trade-offs explicitly. For each approach, analyze pros/cons, performance, complexity, and scalability. Recommend the best balance."},
    {"Constraint Analysis",
     "Architecture",
     {"constraints", "requirements", "planning"},
     "Identify and analyze constraints: technical limits, performance requirements, compatibility, security, and business rules. Design within these bounds."},
    {"API Design",
     "Architecture",
     {"api", "interface", "design", "architecture"},
     "Design clear, intuitive APIs. Focus on simplicity, consistency, discoverability, and minimal surprise. Define contracts, handle errors gracefully, and version thoughtfully."},
    {"Performance Optimization",
     "Performance",
     {"performance", "optimization", "profiling"},
     "Optimize performance. Profile to identify bottlenecks, measure impact, optimize hot paths strategically, and verify improvements with benchmarks."},
    {"Security Audit",
     "Security",
     {"security", "audit", "vulnerabilities"},
     "Security audit. Identify vulnerabilities, attack vectors, injection points, authentication/authorization flaws, data exposure risks, and potential exploits. Follow OWASP guidelines."},
    {"Generate Documentation",
     "Documentation",
     {"documentation", "communication", "clarity"},
     "Generate clear documentation. Include purpose, usage examples, parameters, return values, edge cases, and architectural context. Make it accessible to new developers."},
    {"Explain Like Teaching",
     "Documentation",
     {"teaching", "explanation", "learning"},
     "Explain as if teaching. Break down concepts simply, use analogies, provide examples, explain the 'why' not just the 'how', and check for understanding."},
    {"Explain First",
     "Documentation",
     {"planning", "documentation", "clarity"},
     "Describe your reasoning, approach, and trade-offs before implementing. Always plan first, then code."},
    {"Rapid Prototype",
     "Productivity",
     {"prototype", "mvp", "iteration", "speed"},
     "Build a quick prototype to validate ideas. Focus on core functionality, accept imperfections, iterate fast, and learn quickly. Polish later."},
};
// clang-format on

}  // namespace

const std::vector<Prompt>& BuiltInPrompts::prompts() {
    // The list is built once per instance. Later calls return the same vector, so ids and dates
    // stay fixed while that instance lives.
    if (prompts_) return *prompts_;
    std::vector<Prompt> prompts;
    // count is 25, the number of rows in kRows.
    prompts.reserve(count);
    std::int64_t displayOrder = 0;
    for (const Row& row : kRows) {
        // Each prompt gets its own Enhancement, made by Enhancement::standard with cursor
        // placement.
        Enhancement enhancement = Enhancement::standard(PlacementMode::cursor);
        // A fresh identifier per prompt on each build.
        std::string id = uuids_.newUuid();
        // The clock is read twice, so the two dates can differ by the time between the reads.
        const Date createdDate = clock_.now();
        const Date lastUsedDate = clock_.now();
        // std::set sorts the tags and merges any duplicates, so the table order of tags is not
        // kept.
        std::set<std::string> tags(row.tags.begin(), row.tags.end());
        // Title, content and category are copied out of the literals. displayOrder runs 0, 1, 2
        // and so on in table order.
        prompts.emplace_back(uuids_, std::move(id), std::string(row.title), std::string(row.content), std::move(tags),
                             std::string(row.category), std::move(enhancement), false, false, std::nullopt, createdDate,
                             lastUsedDate, 0, std::map<std::string, Enhancement>{}, displayOrder++);
    }
    // Stored before returning, so the reference handed out points at the cached list and stays
    // valid as long as this BuiltInPrompts lives.
    prompts_ = std::move(prompts);
    return *prompts_;
}

}  // namespace quorvel
